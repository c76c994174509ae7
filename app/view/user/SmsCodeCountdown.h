#pragma once

#include "lib/DataCenter/class/netService/NetService.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakRef.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"

#include <cstdint>
#include <functional>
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

  // Asks for a code the way every code screen does, once the button is ready: the HUD while the
  // request runs; on success "发送验证码成功" and the countdown (when its screen is still there);
  // a refusal the server's message, unless `refused` takes it (and returns true); a failure its
  // text. `send` hands the two replies to the account service's code request.
  using CodeRequest = std::function<void(NetService::ResponseBlock, NetService::ErrorBlock)>;
  void requestCode(const CodeRequest& send, std::function<bool(const ResponseModel&)> refused = nullptr);

 private:
  void updateDownTime();

  std::weak_ptr<ui::Button> button_;
  foundation::TimerRef timer_;
  int32_t downTime_ = 0;
  // Outlived by the replies of a code request, which start the countdown only while it exists.
  foundation::AliveToken<SmsCodeCountdown> alive_{this};
};
