#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/UserNotice.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "program/AppComposition.h"
#include "program/AppServices.h"
#include "program/JumpService.h"
#include "service/AudioService.h"
#include "view/chat/KqBubbleView.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/PageViewReporter.h"
#include "view/common/SideMenuAccess.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/media/Player.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/WebView.h"
#include "platform/webengine/WebEngineLibrary.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

class StillSideMenu final : public ui::SideMenuControl {
 public:
  MenuState menuState() const override { return Closed; }
  void setMenuState(MenuState, std::function<void()> completion) override {
    if (completion) completion();
  }
};

// What one application object was wired with is its own: an application object made meanwhile (a
// second run of the program in the same process) starts unwired, and the first finds its wiring
// again when the second has ended.
TEST(ApplicationObject, EachOneIsWiredAfresh) {
  testing_support::TempDir dir;
  struct Case {
    const char* what;
    std::function<void()> wire;
    std::function<bool()> wired;
  };
  const std::vector<Case> cases{
      {"signing keys",
       [] {
         RequestContext::sharedInstance().setEncryptKey("enc");
         RequestContext::sharedInstance().setFunKey("fun");
       },
       [] {
         return RequestContext::sharedInstance().encryptKey() == "enc" &&
                RequestContext::sharedInstance().funKey() == "fun";
       }},
      {"side menu",
       [] {
         auto menu = std::make_shared<StillSideMenu>();
         SideMenuAccess::setSource([menu] { return menu; });
       },
       [] { return SideMenuAccess::menuController() != nullptr; }},
      {"jump dispatcher", [] {},  // the test's application object installs it, as the program's does
       [] { return dynamic_cast<JumpService*>(&JumpDispatcher::shared()) != nullptr; }},
      {"trusted service host", [] { TrustedHosts::sharedInstance().addServiceHost("http://api.elsewhere.cn/mob/"); },
       [] { return TrustedHosts::sharedInstance().isTrustedHost("api.elsewhere.cn"); }},
      {"bubble font", [] { KqBubbleView::setAppearanceFont(ui::Font::systemFont(16)); },
       [] { return KqBubbleView::appearanceFont().has_value(); }},
      {"store", [&] { ASSERT_TRUE(store::ObjectStore::defaultStore().open(dir.file("app.sqlite"))); },
       [] { return store::ObjectStore::defaultStore().isOpen(); }},
  };
  for (const auto& c : cases) {
    c.wire();
    ASSERT_TRUE(c.wired()) << c.what;
    {
      AppServices another;
      EXPECT_FALSE(c.wired()) << c.what;
    }
    EXPECT_TRUE(c.wired()) << c.what;
  }
}

// A screen that reports on its way out (a player page counts its viewing as it goes) still finds
// the services it reports to when its application ends: the screens go before the services, even
// those made after the screens.
TEST(ApplicationObject, ItsScreensGoBeforeItsServices) {
  struct Reporting : ui::ApplicationDelegate {
    services::AnalyticsMirror* mirror = nullptr;
    std::shared_ptr<bool> reachedIt = std::make_shared<bool>(false);
    ~Reporting() override { *reachedIt = &services::AnalyticsMirror::shared() == mirror; }
  };
  auto delegate = std::make_shared<Reporting>();
  ui::Application::sharedApplication().setDelegate(delegate);
  delegate->mirror = &services::AnalyticsMirror::shared();
  auto reachedIt = delegate->reachedIt;
  delegate.reset();
  foundation::log::ScopedCapture log;
  testing_support::restartTestApplication({}, testing_support::Screens::Closed);
  EXPECT_TRUE(*reachedIt);
  EXPECT_FALSE(log.contains("made while its application object ended")) << log.joined();
}

// What the lower layers' end reaches (the last holder of a hook, a service's destructor) may ask
// for an area's service after the program's own part of the object has ended: that is an order
// fault, said and counted, and the asker is answered by the stand-in, never by a call into a part
// that has gone.
TEST(ApplicationObject, AnAreaServiceAskedForAsItsObjectEndsIsAnOrderFault) {
  struct AsksOnItsEnd {
    ~AsksOnItsEnd() { ScreenServices::current().regions(); }
  };
  const uint64_t before = foundation::ServiceHost::orderFaults();
  {
    AppServices ending;
    ending.setAdvertStartOpener([asks = std::make_shared<AsksOnItsEnd>()] {});
  }
  EXPECT_EQ(foundation::ServiceHost::orderFaults() - before, 1u);
  testing_support::acknowledgeOrderFaults();
}

// A source file's code without its comments and texts: what they say sets nothing.
std::string codeOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream read;
  read << in.rdbuf();
  const std::string text = read.str();
  std::string code;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, 2, "//") == 0) {
      at = std::min(text.find('\n', at), text.size());
    } else if (text.compare(at, 2, "/*") == 0) {
      const size_t end = text.find("*/", at + 2);
      at = end == std::string::npos ? text.size() : end + 2;
      code += ' ';
    } else if (text[at] == '"' ||
               (text[at] == '\'' && (at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]))))) {
      const char quote = text[at++];
      while (at < text.size() && text[at] != quote) at += text[at] == '\\' ? 2 : 1;
      ++at;
      code += "\"\"";
    } else {
      code += text[at++];
    }
  }
  return code;
}

// What the composition root keeps by assigning a member as it installs, which no registration takes
// out again: in each of its functions (those of AppComposition, and what it hands the object's hooks
// to), a member assigned at the function's own level. A setter called there, or in anything those
// functions call, and a value of a class assigned, are named by scripts/check-hooks.py from the
// objects built; a number, a flag or a pointer stored leaves no call there to read. What the bodies
// it hands on run (a lambda's, a braced value's) runs later, as a hook, and is left out. `functions`
// counts the functions read, so a file moved or renamed is not read as one that assigns nothing.
std::vector<std::string> assignedMembers(const std::string& file, size_t& functions) {
  static const std::regex kInstalling(R"((AppComposition::\w+|\w+\s*\(\s*foundation::HookRegistrations&)[^{;]*\{)");
  static const std::regex kAssigned(R"((\.|->)\s*\w+\s*=[^=])");
  const std::string code = codeOf(testing_support::sourceDir() + "/" + file);
  std::vector<std::string> found;
  functions = 0;
  for (std::sregex_iterator head(code.begin(), code.end(), kInstalling), end; head != end; ++head) {
    ++functions;
    std::string ownLevel;
    int depth = 1;
    for (size_t at = head->position() + head->length(); at < code.size() && depth > 0; ++at) {
      depth += code[at] == '{' ? 1 : code[at] == '}' ? -1 : 0;
      ownLevel += depth == 1 && code[at] != '}' ? code[at] : ' ';
    }
    for (std::sregex_iterator set(ownLevel.begin(), ownLevel.end(), kAssigned), none; set != none; ++set)
      found.push_back(file + ": " + std::regex_replace(set->str(), std::regex(R"(\s+)"), ""));
  }
  return found;
}

// The hooks the program installs come out as their application object ends, with nothing asked of
// whoever ends it: each is gone once the object's hooks have ended (the first step of its end,
// while its services still stand), so none is left reaching into the ended object's services.
TEST(ApplicationObject, ItsHooksEndWithIt) {
  // The composition root sets every hook as a registration the object holds: a hook kept there by
  // assigning a member would stay in place past the object's end, unseen by the count below.
  for (const auto& [file, functions] : {std::pair<std::string, size_t>{"app/program/AppComposition.cpp", 3},
                                        {"app/view/common/JavaScriptAlert.cpp", 1}}) {
    size_t read = 0;
    const auto assigned = assignedMembers(file, read);
    EXPECT_EQ(read, functions) << file << ": the functions that install hooks";
    EXPECT_TRUE(assigned.empty()) << "kept by assignment, not as a registration: "
                                  << ::testing::PrintToString(assigned);
  }
  // Every hook of the composition root, by whether it is in place. A hook added there as a
  // registration without a row here fails the count below; one set by a plain call, wherever the
  // composition or the application delegate calls it, fails scripts/check-hooks.py.
  struct Hook {
    const char* name;
    std::function<bool(AppServices&)> installed;
  };
  const std::vector<Hook> hooks = {
      {"request session", [](AppServices& s) { return s.requestContext().session() != nullptr; }},
      {"own page test", [](AppServices&) { return ui::WebView::installedHooks().ownPageTest; }},
      {"push tags resent", [](AppServices& s) { return s.singleUser().resendsPushTags(); }},
      {"jump dispatcher", [](AppServices& s) { return s.jumpDispatcher() != nullptr; }},
      {"notice presenter", [](AppServices& s) { return s.notices().isPresented(); }},
      {"push jumps", [](AppServices& s) { return s.push().handsJumps(); }},
      {"badge", [](AppServices& s) { return s.push().setsBadge(); }},
      {"pushed-off alert", [](AppServices& s) { return s.singleUser().delegate() != nullptr; }},
      {"update alert", [](AppServices& s) { return s.promptsVersions(); }},
      {"now-playing strip", [](AppServices& s) { return s.audio().makesStrips(); }},
      {"failed save said",
       [](AppServices&) {
         return foundation::NotificationCenter::defaultCenter().observerCount(store::kSaveFailedNotification) > 0;
       }},
      {"store that cannot keep said",
       [](AppServices&) {
         return foundation::NotificationCenter::defaultCenter().observerCount(store::kCannotKeepNotification) > 0;
       }},
      {"main screen's delegate", [](AppServices& s) { return bool(s.delegateAccess().menuArr); }},
      {"side menu", [](AppServices& s) { return bool(s.sideMenuSource()); }},
      {"welcome pages' way on", [](AppServices& s) { return bool(s.advertStartOpener()); }},
      {"page alert", [](AppServices&) { return ui::WebView::installedHooks().alert; }},
      {"page confirm", [](AppServices&) { return ui::WebView::installedHooks().confirm; }},
      {"page dialog", [](AppServices&) { return ui::WebView::installedHooks().pageDialog; }},
      {"bubble font", [](AppServices& s) { return s.bubbleFont().has_value(); }},
      {"page views", [](AppServices&) { return PageViewReporter::installed() != nullptr; }},
      {"FTP account fetch", [](AppServices& s) { return bool(s.ftpAccountFetcher()); }},
      {"picture fetch", [](AppServices&) { return ui::ImageLoader::shared().hasFetch(); }},
      {"page fetch", [](AppServices&) { return ui::WebView::installedHooks().pageFetch; }},
      {"web engine", [](AppServices&) { return webengine::isEnabled(); }},
  };
  {
    AppServices another;
    AppComposition::install(another, media::backend());
    // One registration more: the push screens the dispatcher keeps close as it is taken out.
    EXPECT_EQ(another.hookCount(), hooks.size() + 1) << "a hook without its row here";
    for (const auto& hook : hooks) EXPECT_TRUE(hook.installed(another)) << hook.name << " installed";
    another.endHooks();
    for (const auto& hook : hooks)
      EXPECT_FALSE(hook.installed(another)) << hook.name << " still in place once its owner's hooks ended";
  }
  EXPECT_FALSE(webengine::isEnabled());
}

}  // namespace
