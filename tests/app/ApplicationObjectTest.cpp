#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "program/AppComposition.h"
#include "program/AppServices.h"
#include "program/JumpService.h"
#include "view/chat/KqBubbleView.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/SideMenuAccess.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/media/Player.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/webengine/WebEngineLibrary.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

// The hooks the program installs come out as their application object ends, with nothing asked of
// whoever ends it: none is left reaching into the ended object's services.
TEST(ApplicationObject, ItsHooksEndWithIt) {
  {
    AppServices another;
    AppComposition::install(another, media::backend());
    EXPECT_TRUE(webengine::isEnabled());
    EXPECT_GT(another.hooks.size(), 10u);
  }
  EXPECT_FALSE(webengine::isEnabled());
}

}  // namespace
