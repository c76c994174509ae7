#pragma once

#include <string>

// Phone calls from pages: the system dials when the device can make calls, else the user is told.
class CallPhoneHelper {
 public:
  static constexpr const char* kCannotCallText = "您的设备无法拨打电话";

  // Dials the number with its spaces removed ("tel://<number>"), or tells the user the device
  // cannot call.
  static void callPhone(const std::string& number);
  // NO on the models that have no phone: "iPod touch", "iPad" and "iPhone Simulator".
  static bool canMakePhoneCall();
  // A "温馨提示" alert with the text and the single button "好的".
  static void showNotice(const std::string& text);
};
