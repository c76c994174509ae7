#include "view/common/CallPhoneHelper.h"

#include "platform/device/Device.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

void CallPhoneHelper::callPhone(const std::string& number) {
  if (!canMakePhoneCall()) {
    showNotice(kCannotCallText);
    return;
  }
  ui::Application::sharedApplication().openURL("tel://" + foundation::replaceAll(number, " ", ""));
}

bool CallPhoneHelper::canMakePhoneCall() {
  const std::string& model = device::Device::current().model();
  return model != "iPod touch" && model != "iPad" && model != "iPhone Simulator";
}

void CallPhoneHelper::showNotice(const std::string& text) {
  ui::AlertView::make("温馨提示", text, nullptr, std::nullopt, {"好的"})->show();
}
