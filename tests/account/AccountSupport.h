#pragma once

#include "request/RequestSupport.h"

#include "platform/foundation/Logger.h"
#include "platform/store/Keychain.h"
#include "station/Station.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace account_test {

using request_test::Answers;

// The sample user of the station's data.
inline const std::string kSampleName = "jiangxiaoyu";
inline const std::string kSamplePassword = "yu123456";

// Plays a restart of the process: the stored files are read again and the session store is made anew.
inline void restart() {
  testing_support::restartTestApplication([] {
    foundation::UserDefaults::reloadStandard();
    store::Keychain::reloadSharedForTesting();
  });
  // The configuration hands the edition's signing keys over at every start.
  RequestContext::sharedInstance().setEncryptKey(request_test::kEncryptKey);
  RequestContext::sharedInstance().setFunKey(request_test::kFunKey);
}

// A station on a free port with the user host set, and the request state every test starts from.
class StationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    foundation::UserDefaults::standard().setBool("isInstall", true);
    ASSERT_TRUE(station.start(0));
    UserService::sharedInstance().setHostName(userHost());
  }
  void TearDown() override {
    station.stop();
    UserService::sharedInstance().removeUserInfo();
  }

  std::string userHost() const { return station.hostUrl("user") + "v2/api/"; }

  // Requests the station saw for an action (the path after the host prefix, without the query).
  std::vector<station::Request> requestsFor(const std::string& host, const std::string& action) const {
    std::vector<station::Request> out;
    for (const auto& r : station.requestLog())
      if (r.host == host && r.action.substr(0, r.action.find('?')) == action) out.push_back(r);
    return out;
  }

  // Waits for one answer of an account action and checks that no second one follows.
  void waitFor(const std::shared_ptr<Answers>& a) { request_test::waitFor(foundation::RunLoop::main(), a); }
  UserService::ResponseBlock ok(const std::shared_ptr<Answers>& a) {
    return request_test::recordResponse(a, foundation::RunLoop::main());
  }
  UserService::ErrorBlock fail(const std::shared_ptr<Answers>& a) {
    return request_test::recordError(a, foundation::RunLoop::main());
  }

  // Signs in as the station's sample user through the login action.
  void loginAsSample() {
    auto a = std::make_shared<Answers>();
    UserService::sharedInstance().login(kSampleName, kSamplePassword, "", ok(a), fail(a));
    waitFor(a);
    ASSERT_TRUE(a->gotResponse) << a->error;
    ASSERT_EQ(a->response.code(), 0) << a->response.message().value_or("");
    ASSERT_TRUE(UserService::sharedInstance().isLogin());
  }

  foundation::ManualClock clock{1765600000};
  foundation::RunLoop loop{clock};
  station::Station station;
};

}  // namespace account_test
