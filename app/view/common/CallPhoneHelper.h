#pragma once

#include "platform/ui/Alert.h"

#include <memory>
#include <string>

// Phone calls from pages: the system dials when the device can make calls, else the user is told.
class CallPhoneHelper {
 public:
  static constexpr const char* kCannotCallText = "您的设备无法拨打电话";

  // Dials the number as a dialer takes it (LinkPolicy::dialableNumber: "tel://<digits>"), or tells
  // the user the device cannot call, or that the text is no number (LinkPolicy's refusal); where the
  // system has no program for the number, the user is told to dial it by hand (dialByHandText), and
  // where its program fails, that it failed (dialerFailedText).
  static void callPhone(const std::string& number);
  static std::string dialByHandText(const std::string& number);
  static std::string dialerFailedText(const std::string& number);
  // Asks first, as the hotline does: the question with "取消" and "确定"; "确定" goes on to
  // callPhone(number). A link from a page or a push never dials unasked.
  static std::shared_ptr<ui::AlertView> askToCall(const std::string& question, const std::string& number);
  // The question a link's number is asked with: "是否拨打<number>？".
  static std::string questionFor(const std::string& number);
  // NO on the models that have no phone: "iPod touch", "iPad" and "iPhone Simulator".
  static bool canMakePhoneCall();
  // A "温馨提示" alert with the text and the single button "好的".
  static void showNotice(const std::string& text);
};
