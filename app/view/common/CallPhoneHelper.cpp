#include "view/common/CallPhoneHelper.h"

#include "lib/DataCenter/LinkPolicy.h"
#include "platform/device/Device.h"
#include "platform/foundation/Logger.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

namespace {

// One question up: its alert keeps it.
class CallQuestion : public ui::AlertViewDelegate {
 public:
  explicit CallQuestion(std::string number) : number_(std::move(number)) {}
  void alertViewDidDismissWithButtonIndex(ui::AlertView&, int64_t buttonIndex) override;

 private:
  std::string number_;
};

void CallQuestion::alertViewDidDismissWithButtonIndex(ui::AlertView&, int64_t buttonIndex) {
  // Index 1 is "确定"; "取消" comes before it and does nothing.
  if (buttonIndex == 1) CallPhoneHelper::callPhone(number_);
}

}  // namespace

void CallPhoneHelper::callPhone(const std::string& written) {
  // The device is checked before the text, so on an iPad even a text that is no number brings
  // kCannotCallText.
  if (!canMakePhoneCall()) {
    showNotice(kCannotCallText);
    return;
  }
  // Only a number goes to the dialer, whoever wrote it.
  const std::string number = LinkPolicy::dialableWithExtension(written);
  if (number.empty()) {
    foundation::log::info("a text that is no telephone number is not dialled");
    showNotice(LinkPolicy::kRefusedText);
    return;
  }
  // A desktop with no program for telephone numbers, or one whose program fails, cannot dial: the
  // person is given the number, and told which.
  ui::Application::sharedApplication().openURL("tel://" + number, [number](ui::OpenResult result) {
    // The result comes through a callback, so the lambda holds its own copy of the number.
    if (result == ui::OpenResult::NoProgram) showNotice(dialByHandText(number));
    if (result == ui::OpenResult::Failed) showNotice(dialerFailedText(number));
  });
}

std::string CallPhoneHelper::dialByHandText(const std::string& number) {
  return "本机没有拨打电话的程序，请用电话拨打" + number;
}

std::string CallPhoneHelper::dialerFailedText(const std::string& number) {
  return "本机拨打电话的程序未能拨号，请用电话拨打" + number;
}

std::shared_ptr<ui::AlertView> CallPhoneHelper::askToCall(const std::string& question, const std::string& number) {
  auto delegate = std::make_shared<CallQuestion>(number);
  auto alert = ui::AlertView::make(question, "", delegate, "取消", {"确定"});
  // The local pointer ends with this function, while the number is needed until a button is
  // tapped.
  alert->keep(delegate);
  alert->show();
  return alert;
}

std::string CallPhoneHelper::questionFor(const std::string& number) { return "是否拨打" + number + "？"; }

bool CallPhoneHelper::canMakePhoneCall() {
  const std::string& model = device::Device::current().model();
  // Whole names are compared, so any other model text, even an empty one, counts as able to call.
  return model != "iPod touch" && model != "iPad" && model != "iPhone Simulator";
}

void CallPhoneHelper::showNotice(const std::string& text) {
  ui::AlertView::make("温馨提示", text, nullptr, std::nullopt, {"好的"})->show();
}
