#pragma once

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/LocationService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace request_test {

// The VelMora edition's keys, as its Info file gives them.
inline const std::string kEncryptKey = "encVelmora7Yh2";
inline const std::string kFunKey = "funVelmora3Kp9";

// The answers one request received, in order: "ok" or "error", with what came with them.
struct Answers {
  int count = 0;
  bool onMainThread = false;
  std::string error;
  std::string bytes;
  ResponseModel response;
  Json dictionary;
  bool gotResponse = false;
};

// What every request test starts from: the VelMora edition with its keys, no session stored, no
// server clock offset stored. The rest (no site chosen, the default device, no location fix) is
// how each case's application object starts.
inline void setUpRequestState() {
  static bool selected = foundation::Bundle::selectEdition("VelMora");
  ASSERT_TRUE(selected);
  RequestContext::sharedInstance().setEncryptKey(kEncryptKey);
  RequestContext::sharedInstance().setFunKey(kFunKey);
  auto& defaults = foundation::UserDefaults::standard();
  defaults.removeObjectForKey("localNowTime");
  defaults.removeObjectForKey("serverNowTime");
  UserService::sharedInstance().removeUserInfo();
}

// Signs in with a stored record, as a login does.
inline void signIn(const std::string& auth) {
  UserService::sharedInstance().saveUserInfo({{"userid", "1001"}, {"auth", auth}, {"nickname", "江小鱼"}});
  ASSERT_EQ(UserService::sharedInstance().auth(), auth);
}

inline NetService::ResponseBlock recordResponse(std::shared_ptr<Answers> a, foundation::RunLoop& loop) {
  return [a, &loop](const ResponseModel& r) {
    ++a->count;
    a->onMainThread = loop.isLoopThread();
    a->response = r;
    a->gotResponse = true;
  };
}
inline NetService::ErrorBlock recordError(std::shared_ptr<Answers> a, foundation::RunLoop& loop) {
  return [a, &loop](const std::string& e) {
    ++a->count;
    a->onMainThread = loop.isLoopThread();
    a->error = e.empty() ? "(empty)" : e;
  };
}
inline NetService::SucceededBlock recordBytes(std::shared_ptr<Answers> a, foundation::RunLoop& loop) {
  return [a, &loop](const std::string& b) {
    ++a->count;
    a->onMainThread = loop.isLoopThread();
    a->bytes = b;
  };
}

// Turns the loop until the request has answered, then once more to catch a second answer.
inline void waitFor(foundation::RunLoop& loop, const std::shared_ptr<Answers>& a) {
  ASSERT_TRUE(loop.runUntil([&] { return a->count > 0; }, 10)) << "no answer";
  loop.drain();
  EXPECT_EQ(a->count, 1) << "answered more than once";
}

}  // namespace request_test
