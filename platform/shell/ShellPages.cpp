// The commands that look at the page on show: `js` and `bridge` play the page, and the page's
// elements are found and tapped where the engine drew them for `tap` and `waitfor`.
#include "platform/shell/Shell.h"

#include "platform/shell/ShellParts.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Driver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>

namespace shell {

namespace {

// How long `js EXPR` waits for the page's answer.
constexpr double kScriptAnswerSeconds = 10;

// The page's answer to one of the shell's own looks at it, the loop turning meanwhile; none when it
// did not answer in time or answered with an error. The look runs in the program's own script world:
// what the page's scripts replaced (a built-in, a method of its elements) neither changes what it
// finds nor runs for it, the page never sees it, and it is no script the program sent the page.
std::optional<std::string> askPage(ui::WebView& web, const std::string& script, double seconds) {
  struct Answer {
    bool done = false, ok = false;
    std::string value;
  };
  auto answer = std::make_shared<Answer>();
  web.evaluateJavaScriptApart(script, [answer](bool ok, const std::string& value) {
    answer->done = true;
    answer->ok = ok;
    answer->value = value;
  });
  foundation::RunLoop::main().runUntil([answer] { return answer->done; }, seconds);
  if (!answer->done || !answer->ok) return std::nullopt;
  return answer->value;
}

// "wait" while the field last tapped on an engine's page has not yet got the page's focus.
constexpr const char* kTappedFieldWaits =
    "(function(e){return e&&e.isConnected&&e.matches('input,textarea,select,[contenteditable]')&&"
    "document.activeElement!==e?'wait':'done'})(window.__shellTapped)";

// The scripts sent into a page from `from` on, one per line.
void printScripts(std::ostream& out, const ui::WebView& web, size_t from, const char* label) {
  const auto& scripts = web.evaluatedScripts();
  for (size_t i = from; i < scripts.size(); ++i) out << label << scripts[i] << "\n";
}

}  // namespace

ui::WebView* webViewOnShow() {
  ui::Window* window = screenWindow();
  if (!window) return nullptr;
  ui::WebView* found = nullptr;
  std::function<void(ui::View&)> visit = [&](ui::View& view) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    if (auto* web = dynamic_cast<ui::WebView*>(&view)) found = web;
    for (const auto& sub : view.subviews())
      if (sub) visit(*sub);
  };
  visit(*window);
  return found;
}

std::optional<ui::Point> pageElementAt(ui::WebView& web, const std::string& text, double seconds) {
  if (!web.usesEngine()) return std::nullopt;
  const std::string script =
      "(function(t){var best=null,area=Infinity,all=document.querySelectorAll('body *');"
      "for(var i=0;i<all.length;i++){var e=all[i];"
      "var s=[e.innerText,e.value,e.placeholder,e.alt,e.getAttribute('aria-label')].join('\\n');"
      "if(s.indexOf(t)<0)continue;var r=e.getBoundingClientRect();"
      "if(r.width<=0||r.height<=0||r.bottom<=0||r.top>=innerHeight)continue;"
      "if(r.width*r.height<area){area=r.width*r.height;best=r;window.__shellTapped=e;}}"
      "return best?(best.left+best.width/2)+','+(best.top+best.height/2):'';})(" +
      Json(text).dump() + ")";
  auto answer = askPage(web, script, seconds);
  double x = 0, y = 0;
  if (!answer || std::sscanf(answer->c_str(), "%lf,%lf", &x, &y) != 2) return std::nullopt;
  return web.convertPointToView(ui::Point{x, y}, nullptr);
}

PageTap tapOnPage(ui::Driver& driver, ui::WebView& web, const std::string& text) {
  // A press is aimed at the picture on show: one of a page still loading, or not drawn since it
  // came, is of a page left (the engine drops the press), and the person sees no such element.
  std::weak_ptr<ui::Responder> alive = web.weak_from_this();
  auto drawn = [&] { return alive.expired() || web.isPageDrawn(); };
  const bool wasDrawn = drawn() || foundation::RunLoop::main().runUntil(drawn, kScriptAnswerSeconds);
  if (alive.expired()) return PageTap::NotShown;
  const auto at = pageElementAt(web, text, kScriptAnswerSeconds);
  if (!at) return PageTap::NotShown;
  if (!wasDrawn || !web.isPageDrawn()) return PageTap::NotDrawn;
  if (!driver.tapAt(*at)) return PageTap::Covered;
  // The page takes the click with its own input events, and a script (what `type` sends) may
  // overtake them: a tapped field has the page's focus before the next command.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(int(kScriptAnswerSeconds));
  while (std::chrono::steady_clock::now() < until &&
         askPage(web, kTappedFieldWaits, kScriptAnswerSeconds).value_or("done") != "done")
    foundation::RunLoop::main().runUntil([] { return false; }, 0.05);
  return PageTap::Tapped;
}

void Shell::javaScript(const std::string& argument) {
  ui::WebView* web = webViewOnShow();
  if (!web) {
    out_ << "js: no web page is on show\n";
    return;
  }
  if (argument.empty()) {
    if (web->evaluatedScripts().empty()) out_ << "js: the application has sent the page no script\n";
    printScripts(out_, *web, 0, "js: the page got ");
    return;
  }
  std::weak_ptr<ui::Responder> alive = web->weak_from_this();
  size_t before = web->evaluatedScripts().size() + 1;  // the script itself is recorded first
  // The page answers on the main loop (from the engine's thread): the loop turns until it has, so
  // the screen keeps going meanwhile.
  struct Answer {
    bool done = false, ok = true;
    std::string value;
  };
  auto answer = std::make_shared<Answer>();
  web->evaluateJavaScript(argument, [answer](bool ok, const std::string& value) {
    answer->done = true;
    answer->ok = ok;
    answer->value = value;
  });
  foundation::RunLoop::main().runUntil([answer] { return answer->done; }, kScriptAnswerSeconds);
  if (!answer->done)
    out_ << "js: the page did not answer within " << int(kScriptAnswerSeconds) << " seconds\n";
  else if (!answer->ok)
    out_ << "js: the page's error: " << answer->value << "\n";
  else
    out_ << "js: " << (answer->value.empty() ? "(no answer)" : answer->value) << "\n";
  // What the application sent back (a bridge call made by the script is answered at once).
  foundation::RunLoop::main().drain();
  if (!alive.expired()) printScripts(out_, *web, before, "js: the page got ");
}

void Shell::bridge(const std::string& argument) {
  auto command = foundation::parseJson(argument);
  if (!command || !command->is_object() || !command->contains("t")) {
    out_ << "bridge: usage: bridge {\"t\":\"login|regist|share\",\"v\":\"…\",\"callback\":\"cb\"}\n";
    return;
  }
  ui::WebView* web = webViewOnShow();
  if (!web) {
    out_ << "bridge: no web page is on show\n";
    return;
  }
  if (!hooks_.bridgeAddress) {
    out_ << "bridge: this build has no web bridge\n";
    return;
  }
  auto address = hooks_.bridgeAddress(*command, web->pageAddress());
  if (!address) {
    out_ << "bridge: the command cannot be sent\n";
    return;
  }
  std::weak_ptr<ui::Responder> alive = web->weak_from_this();
  size_t before = web->evaluatedScripts().size();
  // The page sends a command the way its script does: by loading the command's address.
  bool loaded = web->navigate(*address);
  out_ << "bridge: "
       << (loaded ? "the page loaded the address (no bridge took it)" : "the application took the command") << "\n";
  foundation::RunLoop::main().drain();
  if (alive.expired()) return;
  if (web->evaluatedScripts().size() == before) out_ << "bridge: nothing reached the page\n";
  printScripts(out_, *web, before, "bridge: the page got ");
}

}  // namespace shell
