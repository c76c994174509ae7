#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"

#include <cstdint>
#include <memory>

// The 60-second countdown of an SMS code button, shared by the registration, password-reset and
// mobile-number screens. The button's tag carries the state: ready (a tap asks for a code) or
// counting (a tap does nothing). The countdown belongs to its screen: it stops when the screen,
// and with it this object, goes away.
class SmsCodeCountdown {
 public:
  static constexpr int64_t kReadyTag = 301;
  static constexpr int64_t kCountingTag = 302;
  static constexpr int32_t kSeconds = 60;
  static constexpr const char* kReadyTitle = "获取验证码";
  static constexpr const char* kCountingFormat = "%d秒后获取";
  static ui::Color readyColor() { return ui::Color::rgb255(51, 181, 117); }
  static ui::Color countingColor() { return ui::Color::rgb255(143, 143, 143); }

  SmsCodeCountdown() = default;
  ~SmsCodeCountdown() { stop(); }
  SmsCodeCountdown(const SmsCodeCountdown&) = delete;
  SmsCodeCountdown& operator=(const SmsCodeCountdown&) = delete;

  // The button this countdown drives; it is made ready (tag 301).
  void attach(const std::shared_ptr<ui::Button>& button);
  // True while the button may ask for a code (tag 301).
  bool isReady() const;
  // Starts 60 seconds anew: the first tick comes at once, so the button reads 59 right away.
  void start();
  void stop();
  int32_t downTime() const { return downTime_; }

 private:
  void updateDownTime();

  std::weak_ptr<ui::Button> button_;
  foundation::TimerRef timer_;
  int32_t downTime_ = 0;
};
