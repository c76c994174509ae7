#include "view/common/JavaScriptAlert.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Alert.h"

#include <memory>

namespace {

constexpr const char* kPanelTitle = "温馨提示";
constexpr double kWaitSlice = 0.01;

// A page's own panels name the page, never the program: a page is not the program speaking.
constexpr const char* kPageSays = " 显示";
constexpr const char* kOwnPageSays = "此网页显示";
constexpr const char* kStopDialogs = "禁止再显示";

// The delegate of a page's panel on the engine: tells the page's answer once.
class PageDialogAnswer : public ui::AlertViewDelegate {
 public:
  PageDialogAnswer(bool confirm, ui::WebView::PageDialogAnswered answer)
      : confirm_(confirm), answer_(std::move(answer)) {}
  void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) override {
    auto answer = std::move(answer_);
    answer_ = nullptr;
    if (!answer) return;
    using Answer = ui::WebView::PageDialogAnswer;
    const std::string chosen = alert.buttonTitleAtIndex(buttonIndex);
    answer(chosen == kStopDialogs ? Answer::StopDialogs
           : confirm_ && buttonIndex != alert.cancelButtonIndex() && buttonIndex >= 0 &&
                   buttonIndex < alert.numberOfButtons()
               ? Answer::Confirmed
               : Answer::Dismissed,
           alert.textField() ? alert.textField()->text() : std::string());
  }
  // Taken down without an answer: the page has been left.
  void forget() { answer_ = nullptr; }
  // The person went back over the panel: the page is left, and takes its panels down.
  void leave() {
    auto answer = std::move(answer_);
    answer_ = nullptr;
    if (answer) answer(ui::WebView::PageDialogAnswer::Left, {});
  }

 private:
  bool confirm_;
  ui::WebView::PageDialogAnswered answer_;
};

// The delegate of one confirm panel: it records that panel's answer only.
class ConfirmAnswer : public ui::AlertViewDelegate {
 public:
  void alertViewDidDismissWithButtonIndex(ui::AlertView&, int64_t buttonIndex) override {
    answer = buttonIndex == 1;
    answered = true;
  }
  bool answer = false;
  bool answered = false;
};

}  // namespace

void installJavaScriptAlert(foundation::HookRegistrations& hooks) {
  hooks.add(foundation::installHook(&ui::WebView::setAlertHandler, webViewRunJavaScriptAlertPanel));
  hooks.add(foundation::installHook(&ui::WebView::setConfirmHandler, webViewRunJavaScriptConfirmPanel));
  hooks.add(foundation::installHook(&ui::WebView::setPageDialogHandler, webViewShowPageDialog));
}

std::function<void()> webViewShowPageDialog(ui::WebView&, const ui::WebView::PageDialog& dialog,
                                            ui::WebView::PageDialogAnswered answer) {
  auto delegate = std::make_shared<PageDialogAnswer>(dialog.confirm, std::move(answer));
  std::vector<std::string> others;
  if (dialog.confirm) others.push_back("确定");
  if (dialog.offerStop) others.push_back(kStopDialogs);
  // An alert's 好的 is its cancel button once there are two, so that Escape still answers it with
  // 好的, as a confirm's 取消. A back (the shell's, Alt+Left) leaves the page instead.
  const std::string title = dialog.host.empty() ? std::string(kOwnPageSays) : dialog.host + kPageSays;
  auto alert = !dialog.confirm && others.empty()
                   ? ui::AlertView::make(title, dialog.message, delegate, std::nullopt, {"好的"})
                   : ui::AlertView::make(title, dialog.message, delegate, std::string(dialog.confirm ? "取消" : "好的"),
                                         std::move(others));
  // Return answers the page as it asked, every time: 好的 for an alert, 确定 for a confirm, never
  // the stop its panels offer from the second on.
  alert->setDefaultButtonIndex(dialog.confirm ? 1 : 0);
  // A prompt's answer is typed in its field, which holds the page's own text to begin with.
  if (dialog.prompt) alert->addTextField(*dialog.prompt);
  alert->setLeftByBack([delegate] { delegate->leave(); });
  alert->show();
  std::weak_ptr<ui::AlertView> shown = alert;
  // The panel holds its delegate only weakly: the closer keeps it for the panel's life.
  return [shown, delegate] {
    delegate->forget();
    if (auto a = shown.lock(); a && a->isVisible()) a->dismissWithClickedButtonIndex(-1, false);
  };
}

void webViewRunJavaScriptAlertPanel(ui::WebView&, const std::string& message) {
  ui::AlertView::make(kPanelTitle, message, nullptr, std::nullopt, {"好的"})->show();
}

bool webViewRunJavaScriptConfirmPanel(ui::WebView&, const std::string& message) {
  auto answer = std::make_shared<ConfirmAnswer>();
  auto alert = ui::AlertView::make(kPanelTitle, message, answer, std::string("取消"), {"确定"});
  alert->show();
  // The page waits for the answer while timers, replies and other events keep being delivered.
  auto& loop = foundation::RunLoop::main();
  while (alert->isVisible() && !answer->answered)
    loop.runUntil([&] { return !alert->isVisible() || answer->answered; }, kWaitSlice);
  return answer->answer;
}
