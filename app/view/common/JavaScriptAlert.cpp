#include "view/common/JavaScriptAlert.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Alert.h"

#include <memory>

namespace {

constexpr const char* kPanelTitle = "温馨提示";
constexpr double kWaitSlice = 0.01;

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

void installJavaScriptAlert() {
  ui::WebView::setAlertHandler(webViewRunJavaScriptAlertPanel);
  ui::WebView::setConfirmHandler(webViewRunJavaScriptConfirmPanel);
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
