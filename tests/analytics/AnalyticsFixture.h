#pragma once

#include "service/StatisticsService.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/device/Device.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/AnalyticsMirror.h"

#include "MobileAnalysis.pb.h"
#include "OstrelCommon.pb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace analytics_test {

// Bytes written as hex pairs, spaces ignored.
inline std::string bytesFromHex(const std::string& hex) {
  std::string out, digits;
  for (char c : hex)
    if (c != ' ' && c != '\n') digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return out;
}

inline std::string hexFromBytes(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

inline ostrel_common envelopeOf(const std::string& bytes) {
  ostrel_common envelope;
  EXPECT_TRUE(envelope.ParseFromString(bytes));
  return envelope;
}

template <typename Record>
Record recordOf(const std::string& envelopeBytes) {
  Record record;
  EXPECT_TRUE(record.ParseFromString(envelopeOf(envelopeBytes).msgdata()));
  return record;
}

// A reporter of its own on a manual clock, with the device, the session and the mirror at their
// defaults. The reporter goes before the run loop it schedules its timer on.
class AnalyticsTest : public ::testing::Test {
 protected:
  static constexpr double kStart = 1700000000;

  void SetUp() override {
    UserService::sharedInstance().removeUserInfo();
    device::Device::current().setVendorIdentifierForTesting("UUID-1");
    reporter = std::make_unique<StatisticsService>(
        UserService::sharedInstance(), foundation::LazyService<ConfigService>(&ConfigService::sharedInstance));
  }
  // The services, the device and the mirror are the case's own; the stored session is the
  // process's and outlives it.
  void TearDown() override {
    reporter.reset();
    UserService::sharedInstance().removeUserInfo();
  }
  std::vector<std::string> queue() const {
    auto q = reporter->arrayQueue();
    return {q.begin(), q.end()};
  }
  action_log lastAction() const { return recordOf<action_log>(queue().back()); }

  foundation::ManualClock clock{kStart};
  foundation::RunLoop loop{clock};
  std::unique_ptr<StatisticsService> reporter;
};

}  // namespace analytics_test
