#include "RequestSupport.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/ui/Image.h"
#include "support/HoldingHttpServer.h"
#include "support/TestApplication.h"

#include <memory>

using namespace request_test;

namespace {

class InFlightRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override { setUpRequestState(); }
  foundation::ManualClock clock;
  foundation::RunLoop loop{clock};
  testing_support::HoldingHttpServer held;
};

TEST_F(InFlightRequestsTest, TheServiceSeesARequestThroughAfterTheScreenHasGoneAndThenForgetsIt) {
  auto& mob = MobService::sharedInstance();
  mob.setHostName(held.url("/mob/"));
  auto a = std::make_shared<Answers>();
  // The caller keeps nothing of the request (a screen that asks and goes away); the service does.
  mob.requestWithInfo(nullptr, "mob.php?a=lists", "POST", recordResponse(a, loop), recordError(a, loop));
  EXPECT_EQ(mob.requestsInFlight(), 1u);
  ASSERT_TRUE(loop.runUntil([&] { return held.arrived() == 1; }, 10));
  held.release("{\"code\":0,\"data\":[]}");
  waitFor(loop, a);
  EXPECT_TRUE(a->gotResponse) << a->error;
  EXPECT_EQ(a->response.code(), 0);
  EXPECT_EQ(mob.requestsInFlight(), 0u);
  EXPECT_EQ(held.hungUp(), 0);
}

TEST_F(InFlightRequestsTest, AnInstanceThatGoesEndsItsRequestsAndTheirCallbacksNeverRun) {
  // Private instances live as long as their owner (a screen, the version check): every kind of
  // request they started ends with them.
  auto a = std::make_shared<Answers>();
  int pictures = 0;
  const std::string picture = held.url("/pictures/held.jpg");
  {
    NetService owned{RequestContext::inForce()};
    owned.setHostName(held.url("/own/"));
    owned.requestWithInfo(nullptr, "a", "POST", recordResponse(a, loop), recordError(a, loop));
    owned.commonRequestWithInfo(nullptr, "b", "GET", recordBytes(a, loop), recordError(a, loop));
    owned.uploadFile("JPEG", "image", Json(), "avatar/upload", "avatar", "POST", recordResponse(a, loop),
                     recordError(a, loop));
    owned.bbsUploadImage("JPEG", recordResponse(a, loop), recordError(a, loop));
    owned.downloadImg(picture,
                      [&](const std::string&, const std::string&, const std::optional<std::string>&) { ++pictures; });
    EXPECT_EQ(owned.requestsInFlight(), 5u);
    ASSERT_TRUE(loop.runUntil([&] { return held.arrived() == 5; }, 10));
  }
  ASSERT_TRUE(loop.runUntil([&] { return held.hungUp() == 5; }, 10));
  held.release();
  loop.drain();
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(pictures, 0);
  // The picture's cache file is not left half written.
  const std::string cacheFile =
      NetService::getFilePath(NetService(RequestContext::inForce()).pictureAddress(picture).fileName);
  EXPECT_FALSE(foundation::paths::exists(cacheFile));
  EXPECT_FALSE(foundation::paths::exists(cacheFile + ".download"));
}

TEST_F(InFlightRequestsTest, AReplyAfterItsApplicationObjectEndedReachesNeitherAStandInNorTheNextOne) {
  // An instance kept past its application object (a screen that a late holder keeps): what it
  // asked then answers nothing, and asks for no service, even with the next object in force.
  auto kept = std::make_shared<NetService>(RequestContext::inForce());
  kept->setHostName(held.url("/own/"));
  auto a = std::make_shared<Answers>();
  auto asking = [&](auto record) {
    return [&, record](const auto& answer) {
      MobService::sharedInstance();  // what a screen's callback goes on to do
      record(answer);
    };
  };
  kept->requestWithInfo(nullptr, "a", "POST", asking(recordResponse(a, loop)), asking(recordError(a, loop)));
  ASSERT_TRUE(loop.runUntil([&] { return held.arrived() == 1; }, 10));
  const uint64_t outside = foundation::ServiceHost::callsOutsideAnyHost();
  testing_support::restartTestApplication();
  setUpRequestState();
  held.release();
  ASSERT_TRUE(loop.runUntil([&] { return kept->requestsInFlight() == 0; }, 10));
  loop.drain();
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(foundation::ServiceHost::callsOutsideAnyHost(), outside);

  // What it asks under the object in force now answers as any request does.
  kept->requestWithInfo(nullptr, "b", "POST", asking(recordResponse(a, loop)), asking(recordError(a, loop)));
  waitFor(loop, a);
  EXPECT_TRUE(a->gotResponse) << a->error;
  EXPECT_EQ(a->count, 1);
}

}  // namespace
