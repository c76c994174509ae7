#include "AnalyticsFixture.h"

#include "platform/foundation/Logger.h"
#include "station/AnalyticsSink.h"

#include <asio.hpp>

#include <algorithm>
#include <chrono>
#include <sstream>

using analytics_test::AnalyticsTest;

namespace {

constexpr double kWait = 10;  // real seconds a loopback exchange may take at most

size_t countLines(const foundation::log::ScopedCapture& capture, const std::string& text) {
  auto lines = capture.lines();
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace

class AnalyticsTransportTest : public AnalyticsTest {
 protected:
  bool waitFor(const std::function<bool()>& condition) { return loop.runUntil(condition, kWait); }
  size_t disconnects() const { return countLines(capture, "socketDidDisconnect"); }
  size_t connects() const { return countLines(capture, "connected to the server"); }
  net::TcpSocket& socket() { return reporter->socketService().socket(); }

  foundation::log::ScopedCapture capture;
  station::AnalyticsSink sink;
};

TEST_F(AnalyticsTransportTest, QueuedEnvelopesGoOnePerConnectionOldestFirst) {
  ASSERT_TRUE(sink.start(0));
  reporter->clientSession("STATKEY");
  reporter->actionPageView("BaseViewController", "", 1700000000, 1700000004);
  auto sent = queue();
  ASSERT_EQ(sent.size(), 2u);

  reporter->connection("127.0.0.1", sink.port(), "STATKEY");
  ASSERT_TRUE(waitFor([&] { return sink.recordCount() == 2 && reporter->arrayQueue().empty(); }));

  auto records = sink.records();
  ASSERT_EQ(records.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(records[i].bytes, sent[i]) << i;  // exactly the envelope, nothing around it
    EXPECT_TRUE(records[i].closedByClient) << i;
    EXPECT_TRUE(records[i].decoded) << i;
  }
  EXPECT_LT(records[0].connection, records[1].connection);
  EXPECT_EQ(records[0].json["msgRequest"], "client_session");
  EXPECT_EQ(records[0].json["record"]["appkey"], "STATKEY");
  EXPECT_EQ(records[1].json["record"]["action"], "pageview");
  EXPECT_EQ(records[1].json["record"]["endDatetime"], "1700000004");
  EXPECT_EQ(records[1].json["msgResponse"], 0);
}

// A record queued while the connection is open and idle does not wait for the server to end that
// connection (which it may never do before the user quits), nor is it written on it: a server ending
// an idle connection just then would take the bytes and drop them. The client ends the idle
// connection and the record goes out on the next one at once.
TEST_F(AnalyticsTransportTest, RecordQueuedWhileIdleGoesOutAtOnceOnAFreshConnection) {
  sink.setIdleTimeout(std::chrono::seconds(30));
  ASSERT_TRUE(sink.start(0));
  reporter->connection("127.0.0.1", sink.port(), "K");
  ASSERT_TRUE(waitFor([&] { return connects() == 1; }));  // nothing queued: the connection idles
  reporter->actionSearch("SearchViewController", "搜索", 1700000000, "天气");
  ASSERT_TRUE(waitFor([&] { return sink.recordCount() == 1 && reporter->arrayQueue().empty(); }));
  EXPECT_EQ(sink.records()[0].json["record"]["action"], "search");
  EXPECT_EQ(sink.records()[0].connection, 2u);
  EXPECT_TRUE(sink.records()[0].closedByClient);  // one envelope per connection, ended by the client
  // The next connection opens and idles; a second record goes out the same way.
  ASSERT_TRUE(waitFor([&] { return connects() == 3; }));
  reporter->actionSearch("SearchViewController", "搜索", 1700000001, "路况");
  ASSERT_TRUE(waitFor([&] { return sink.recordCount() == 2 && reporter->arrayQueue().empty(); }));
  EXPECT_EQ(sink.records()[1].connection, 4u);  // the idle connections carried nothing
}

// At exit the queue gets a short, bounded chance: records made just before quitting reach the log
// server although the run loop no longer turns on its own.
TEST_F(AnalyticsTransportTest, FlushForExitSendsWhatIsQueuedWithinItsTime) {
  sink.setIdleTimeout(std::chrono::seconds(30));
  ASSERT_TRUE(sink.start(0));
  reporter->connection("127.0.0.1", sink.port(), "K");
  for (int i = 0; i < 3; ++i) reporter->actionNavClick("C", "p", i, std::to_string(i));
  EXPECT_TRUE(reporter->flushForExit(kWait));
  EXPECT_TRUE(reporter->arrayQueue().empty());
  ASSERT_TRUE(waitFor([&] { return sink.recordCount() == 3; }));
  // Nothing queued: nothing to wait for.
  EXPECT_TRUE(reporter->flushForExit(kWait));
}

TEST_F(AnalyticsTransportTest, FlushForExitGivesUpInTimeWhenNothingCanBeSent) {
  reporter->actionNavClick("C", "p", 1, "A");
  EXPECT_FALSE(reporter->flushForExit(0.2));  // no log server known yet
  EXPECT_TRUE(capture.contains("usage records not sent before exit: 1"));

  // A log server that does not answer: the time given is all that is spent.
  station::AnalyticsSink closed;
  ASSERT_TRUE(closed.start(0));
  const uint16_t port = closed.port();
  closed.stop();
  reporter->connection("127.0.0.1", port, "K");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(reporter->flushForExit(0.3));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  EXPECT_EQ(reporter->arrayQueue().size(), 1u);
}

TEST_F(AnalyticsTransportTest, ListenerKilledAndRestartedLosesNothing) {
  sink.setIdleTimeout(std::chrono::seconds(30));  // keep the idle connection until the kill
  ASSERT_TRUE(sink.start(0));
  uint16_t port = sink.port();

  reporter->actionNavClick("C", "p", 1, "A");
  reporter->connection("127.0.0.1", port, "K");
  // A goes out; the client closes, reconnects at once and waits on the new connection.
  ASSERT_TRUE(waitFor([&] { return sink.recordCount() == 1 && reporter->arrayQueue().empty() && connects() == 2; }));
  EXPECT_EQ(disconnects(), 1u);

  sink.stop();
  // The idle connection ends; the immediate retry fails as the listener is gone.
  ASSERT_TRUE(waitFor([&] { return disconnects() >= 3; }));
  EXPECT_EQ(disconnects(), 3u);
  // A failed attempt does not retry at once: the timer does, every 2 seconds.
  EXPECT_TRUE(socket().isDisconnected());

  reporter->actionNavClick("C", "p", 2, "B");
  reporter->actionNavClick("C", "p", 3, "C");
  loop.advance(1.9);
  EXPECT_TRUE(socket().isDisconnected());
  EXPECT_EQ(disconnects(), 3u);
  loop.advance(0.1);
  ASSERT_TRUE(waitFor([&] { return disconnects() >= 4; }));
  EXPECT_EQ(disconnects(), 4u);
  EXPECT_TRUE(socket().isDisconnected());
  EXPECT_EQ(reporter->arrayQueue().size(), 2u);

  ASSERT_TRUE(sink.start(port));
  loop.advance(2.0);
  ASSERT_TRUE(waitFor([&] { return sink.recordCount() == 3 && reporter->arrayQueue().empty(); }));
  auto records = sink.records();
  std::vector<std::string> labels;
  for (const auto& r : records) {
    auto extend = foundation::parseJson(r.json["record"]["extendinfo"].get<std::string>());
    labels.push_back(extend ? extend->value("label", "") : "?");
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(AnalyticsTransportTest, SecondConnectWhileConnectedIsRefusedButKeepsTheAddress) {
  sink.setIdleTimeout(std::chrono::seconds(30));
  ASSERT_TRUE(sink.start(0));
  reporter->connection("127.0.0.1", sink.port(), "K");
  ASSERT_TRUE(waitFor([&] { return connects() == 1; }));
  EXPECT_FALSE(capture.contains("is aready connected"));
  reporter->socketService().socketConn("127.0.0.2", 9);
  EXPECT_TRUE(capture.contains("is aready connected"));
  EXPECT_TRUE(socket().isConnected());
  EXPECT_EQ(reporter->socketService().ip(), "127.0.0.2");
  EXPECT_EQ(reporter->socketService().port(), 9);
}

TEST_F(AnalyticsTransportTest, NoAddressNoAttemptAndNothingLeavesTheQueue) {
  reporter->actionNavClick("C", "p", 1, "A");
  loop.advance(10);  // the timer runs, but knows no address
  EXPECT_TRUE(socket().isDisconnected());
  EXPECT_EQ(disconnects(), 0u);
  // Handed over with no open connection, the envelope is not written and stays queued.
  reporter->socketServiceConn(reporter->socketService());
  EXPECT_EQ(queue().size(), 1u);
  reporter->socketServiceDis(reporter->socketService());
  EXPECT_EQ(queue().size(), 1u);
}

TEST_F(AnalyticsTransportTest, EnvelopeWhoseConnectionDropsBeforeItsWriteIsConfirmedIsSentAgain) {
  sink.setIdleTimeout(std::chrono::seconds(30));
  ASSERT_TRUE(sink.start(0));
  reporter->connection("127.0.0.1", sink.port(), "K");
  ASSERT_TRUE(waitFor([&] { return connects() == 1; }));  // open and idle: nothing was queued

  reporter->actionNavClick("C", "p", 1, "A");
  auto a = queue().front();
  // Handed over, and the connection reported gone before the write was confirmed.
  reporter->socketServiceConn(reporter->socketService());
  reporter->socketServiceDis(reporter->socketService());
  EXPECT_EQ(queue(), (std::vector<std::string>{a}));

  // It goes out again on the next connection, whose confirmed write drains the queue. (The first
  // hand-over may or may not have reached the server: the client was ending that idle connection.)
  ASSERT_TRUE(waitFor([&] { return reporter->arrayQueue().empty() && sink.recordCount() >= 1; }));
  for (const auto& r : sink.records()) EXPECT_EQ(r.bytes, a);
}

TEST(AnalyticsSink, LogsOneJsonLinePerConnectionItDecodes) {
  std::ostringstream log;
  station::AnalyticsSink sink;
  sink.setLogStream(&log);
  ASSERT_TRUE(sink.start(0));
  const std::string envelope(
      "\x12\x0fmobile_analysis\x1a\x09"
      "error_log\x22\x04\x2a\x02hi\x28\x00",
      36);
  // A plain client: one envelope, then garbage, then a connection that carries nothing.
  for (const std::string& bytes : {envelope, std::string("\xff\xff\xff", 3), std::string()}) {
    asio::io_context io;
    asio::ip::tcp::socket client(io);
    client.connect({asio::ip::address_v4::loopback(), sink.port()});
    if (!bytes.empty()) asio::write(client, asio::buffer(bytes));
    client.close();
  }
  foundation::ManualClock clock;
  foundation::RunLoop loop(clock);
  ASSERT_TRUE(loop.runUntil([&] { return sink.recordCount() == 2 && sink.connectionCount() == 3; }, kWait));
  auto records = sink.records();
  ASSERT_EQ(records.size(), 2u);  // the empty connection logs nothing
  EXPECT_TRUE(records[0].decoded);
  EXPECT_EQ(records[0].json["msgRequest"], "error_log");
  EXPECT_EQ(records[0].json["record"]["errmsg"], "hi");
  EXPECT_FALSE(records[0].json.contains("incomplete"));
  EXPECT_TRUE(records[0].json.contains("recordIncomplete"));  // an error record lacking most fields
  EXPECT_FALSE(records[1].decoded);
  EXPECT_EQ(records[1].json["error"], "not an analytics envelope");

  std::istringstream lines(log.str());
  std::string line;
  std::vector<Json> logged;
  while (std::getline(lines, line)) logged.push_back(foundation::parseJson(line).value_or(Json("unparsable")));
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], records[0].json);
  EXPECT_EQ(logged[1], records[1].json);
}
