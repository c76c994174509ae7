#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/RequestGroup.h"
#include "support/HoldingHttpServer.h"
#include "support/RawHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

// What a request's completion saw, all of it.
struct Answers {
  int count = 0;
  std::string error;
  std::string body;
};

net::HttpClient::Completion record(Answers& a) {
  return [&a](const net::HttpResult& r) {
    ++a.count;
    a.error = r.error;
    a.body = r.response.body;
  };
}

net::HttpRequest get(const std::string& url) {
  net::HttpRequest request;
  request.url = url;
  return request;
}

class RequestLifetimeTest : public ::testing::Test {
 protected:
  foundation::ManualClock clock;
  foundation::RunLoop loop{clock};
  testing_support::HoldingHttpServer held;
  testing_support::RawHttpServer quick;

  // Waits (in real time) for the network thread: the loop turns, the clock stays.
  bool waitFor(const std::function<bool()>& condition) { return loop.runUntil(condition, 10); }
  // The same without turning the loop, so that what the network thread posts stays queued.
  static bool waitWithoutTheLoop(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return condition();
  }
};

TEST_F(RequestLifetimeTest, ACancelledOrDroppedRequestEndsItsTransferAndNeverAnswers) {
  enum class End { Cancel, Drop, MoveOver };
  for (End end : {End::Cancel, End::Drop, End::MoveOver}) {
    SCOPED_TRACE(static_cast<int>(end));
    Answers answers, later;
    net::HttpClient client;
    const int arrivedBefore = held.arrived(), hungUpBefore = held.hungUp();
    std::optional<net::RequestHandle> handle = client.send(get(held.url("/held")), record(answers));
    ASSERT_TRUE(handle->isRunning());
    ASSERT_TRUE(waitFor([&] { return held.arrived() == arrivedBefore + 1; }));

    switch (end) {
      case End::Cancel: handle->cancel(); break;
      case End::Drop: handle.reset(); break;
      case End::MoveOver: *handle = client.send(get(quick.url("/next")), record(later)); break;  // lets the old go
    }
    EXPECT_EQ(client.pendingRequests(), end == End::MoveOver ? 1u : 0u);

    // The server sees the client hang up before it could answer.
    ASSERT_TRUE(waitFor([&] { return held.hungUp() == hungUpBefore + 1; }));
    if (end == End::MoveOver) {
      ASSERT_TRUE(waitFor([&] { return later.count == 1; }));
    }
    loop.drain();
    EXPECT_EQ(answers.count, 0);
    EXPECT_EQ(client.pendingRequests(), 0u);
  }
}

TEST_F(RequestLifetimeTest, AReplyThatArrivesAfterTheCancelIsNotDelivered) {
  // The reply is already waiting on the main loop when the screen lets the request go.
  Answers answers;
  net::HttpClient client;
  net::RequestHandle handle = client.send(get(quick.url("/fast")), record(answers));
  ASSERT_TRUE(waitWithoutTheLoop([&] { return loop.pendingTasksForTesting() == 1; }));
  handle.cancel();
  EXPECT_FALSE(handle.isRunning());
  loop.drain();
  EXPECT_EQ(answers.count, 0);
}

TEST_F(RequestLifetimeTest, ShutdownAnswersEveryRunningRequestOnceWithTheCancelError) {
  Answers first, second, delivered, afterwards;
  {
    net::HttpClient client;
    net::RequestHandle a = client.send(get(held.url("/a")), record(first));
    net::RequestHandle b = client.send(get(held.url("/b")), record(second));
    // One more whose reply has come back but not yet reached its completion.
    net::RequestHandle c = client.send(get(quick.url("/c")), record(delivered));
    ASSERT_TRUE(waitWithoutTheLoop([&] { return held.arrived() == 2 && loop.pendingTasksForTesting() == 1; }));
    ASSERT_EQ(client.pendingRequests(), 3u);

    client.shutdown();
    for (const Answers* answers : {&first, &second, &delivered}) {
      EXPECT_EQ(answers->count, 1);
      EXPECT_EQ(answers->error, net::HttpClient::kCancelledText);
    }
    EXPECT_EQ(client.pendingRequests(), 0u);
    EXPECT_TRUE(waitFor([&] { return held.hungUp() == 2; }));

    // Requests after the shutdown answer at once with the same error; nothing goes out.
    net::RequestHandle d = client.send(get(quick.url("/d")), record(afterwards));
    ASSERT_TRUE(waitFor([&] { return afterwards.count == 1; }));
    EXPECT_EQ(afterwards.error, net::HttpClient::kCancelledText);
    client.shutdown();
  }  // the handles and the client go; nobody answers twice
  loop.drain();
  EXPECT_EQ(first.count + second.count + delivered.count + afterwards.count, 4);
  EXPECT_EQ(quick.requests().size(), 1u);
}

TEST_F(RequestLifetimeTest, AGroupSeesItsRequestsThroughAndEndsThemWhenItGoes) {
  net::HttpClient client;
  Answers kept, ended;
  {
    net::RequestGroup group;
    // Nobody holds a handle: the group keeps the request until it answers.
    group.send(client, get(held.url("/kept")), record(kept));
    ASSERT_TRUE(waitFor([&] { return held.arrived() == 1; }));
    EXPECT_EQ(group.size(), 1u);
    held.release("{\"kept\":true}");
    ASSERT_TRUE(waitFor([&] { return kept.count == 1; }));
    EXPECT_EQ(kept.body, "{\"kept\":true}");
    EXPECT_EQ(group.size(), 0u);

    group.send(client, get(quick.url("/ended")), record(ended));
    EXPECT_EQ(group.size(), 1u);
  }  // the group goes before the reply is delivered
  loop.drain();
  EXPECT_TRUE(waitFor([&] { return client.pendingRequests() == 0; }));
  loop.drain();
  EXPECT_EQ(ended.count, 0);
  EXPECT_EQ(kept.count, 1);
}

}  // namespace
