/*
 * Runs net::TcpSocket against a small server on the loopback address and checks the order of its
 * callbacks, which calls it refuses, and that queued writes go out whole before a close. The
 * server works on its own thread and shares its results under a mutex, while the socket's
 * callbacks arrive as the test turns the run loop. In each test the Events, and the server where
 * there is one, are declared before the socket, so they outlive it.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>
#include <asio.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Upper limit in seconds for one wait; it is used up only when the awaited condition fails to come
// true.
constexpr double kWait = 10;

// A one-connection server: greets the client, then reads until the client closes.
class GreetingServer {
 public:
  // With `holdReads` the server reads nothing until readOn(): loopback takes megabytes in a moment,
  // and a case that looks at a socket still writing must look before the writes can be out.
  explicit GreetingServer(bool holdReads = false)
      : acceptor_(io_, {asio::ip::address_v4::loopback(), 0}), readsHeld_(holdReads) {
    // Started in the body, not in the initializer list: the mutex, condition variable and flags
    // are declared after thread_, and the thread must not run before they are constructed.
    thread_ = std::thread([this] {
      asio::error_code ec;
      asio::ip::tcp::socket peer(io_);
      acceptor_.accept(peer, ec);
      if (ec) return;
      asio::write(peer, asio::buffer(std::string("hello")), ec);
      {
        // The block ends the lock before reading starts. Held during the reads, it would stall
        // done(), which the test polls from its run loop.
        std::unique_lock lock(mutex_);
        readsOn_.wait(lock, [this] { return !readsHeld_; });
      }
      std::array<char, 65536> buffer;
      std::string got;
      for (;;) {
        size_t n = peer.read_some(asio::buffer(buffer), ec);
        if (ec) break;
        got.append(buffer.data(), n);
      }
      std::lock_guard lock(mutex_);
      received_ = std::move(got);
      // `ec` is the error that ended the read loop; eof means the client closed in an orderly way,
      // not by a reset.
      endedByEof_ = ec == asio::error::eof;
      done_ = true;
    });
  }
  ~GreetingServer() {
    // Must come before join(): a thread still held back from reading would otherwise wait forever.
    // The client must have closed as well, as that is what ends the read loop.
    readOn();
    asio::error_code ignored;
    acceptor_.close(ignored);
    thread_.join();
  }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }
  void readOn() {
    std::lock_guard lock(mutex_);
    readsHeld_ = false;
    readsOn_.notify_all();
  }
  bool done() const {
    std::lock_guard lock(mutex_);
    return done_;
  }
  std::string received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  bool endedByEof() const {
    std::lock_guard lock(mutex_);
    return endedByEof_;
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable readsOn_;
  bool readsHeld_;
  std::string received_;
  bool endedByEof_ = false;
  bool done_ = false;
};

// Reads are collected in one string and left out of `order`, because TCP may deliver "hello" in
// any number of pieces.
struct Events {
  std::vector<std::string> order;
  std::string read;
  std::vector<std::string> errors;
};

// The callbacks keep a reference to `events`, so it must live as long as the socket can call them.
net::TcpSocket::Callbacks recordInto(Events& events) {
  net::TcpSocket::Callbacks cb;
  cb.didConnect = [&events](const std::string&, uint16_t) { events.order.push_back("connect"); };
  cb.didRead = [&events](const std::string& data, long) { events.read += data; };
  cb.didWrite = [&events](long tag) { events.order.push_back("write " + std::to_string(tag)); };
  cb.didDisconnect = [&events](const std::string& error) {
    events.order.push_back("disconnect");
    events.errors.push_back(error);
  };
  return cb;
}

}  // namespace

TEST(TcpSocket, RefusesAnEmptyHostAndASecondConnect) {
  foundation::ManualClock clock;
  foundation::RunLoop loop(clock);
  Events events;
  GreetingServer server;
  {
    net::TcpSocket socket;
    socket.setCallbacks(recordInto(events));
    auto refused = socket.connect("", server.port());
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
    EXPECT_TRUE(socket.isDisconnected());
    ASSERT_TRUE(socket.connect("127.0.0.1", server.port()));
    EXPECT_FALSE(socket.connect("127.0.0.1", server.port()));  // still being opened
    ASSERT_TRUE(loop.runUntil([&] { return socket.isConnected(); }, kWait));
    EXPECT_FALSE(socket.connect("127.0.0.1", server.port()));  // open
    socket.disconnect();
  }
  loop.drain();  // nothing is delivered once the socket is gone, not even the requested close
  EXPECT_EQ(events.order, (std::vector<std::string>{"connect"}));
}

TEST(TcpSocket, FailedAttemptEndsInOneDisconnect) {
  foundation::ManualClock clock;
  foundation::RunLoop loop(clock);
  // Binding to port 0 lets the system pick a free port; once the probe is gone, nothing listens
  // there and a connection attempt is refused.
  uint16_t closedPort;
  {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::address_v4::loopback(), 0});
    closedPort = probe.local_endpoint().port();
  }
  Events events;
  net::TcpSocket socket;
  socket.setCallbacks(recordInto(events));
  ASSERT_TRUE(socket.connect("127.0.0.1", closedPort));
  ASSERT_TRUE(loop.runUntil([&] { return !events.order.empty(); }, kWait));
  // Gives a second disconnect the chance to arrive before the order is compared.
  loop.drain();
  EXPECT_EQ(events.order, (std::vector<std::string>{"disconnect"}));
  EXPECT_FALSE(events.errors[0].empty());
  EXPECT_TRUE(socket.isDisconnected());
  EXPECT_FALSE(socket.writeData("x", 0, 1));
}

TEST(TcpSocket, QueuedWritesGoOutBeforeTheCloseAndServerBytesAreRead) {
  foundation::ManualClock clock;
  foundation::RunLoop loop(clock);
  GreetingServer server(/*holdReads=*/true);
  Events events;
  net::TcpSocket socket;
  socket.setCallbacks(recordInto(events));
  ASSERT_TRUE(socket.connect("127.0.0.1", server.port()));
  socket.readData(0);
  ASSERT_TRUE(loop.runUntil([&] { return socket.isConnected(); }, kWait));
  // Large enough to need many partial writes.
  std::string big(4 << 20, 'a');
  // Marks the start of each 4096-byte block with a letter that changes from block to block (block
  // 0 'A', block 1 'B', block 26 'A' again), so a lost or swapped block shows up in the
  // comparison.
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('A' + (i / 4096) % 26);
  ASSERT_TRUE(socket.writeData(big, 15, 7));
  ASSERT_TRUE(socket.writeData("tail", 15, 8));
  socket.disconnectAfterWriting();
  EXPECT_FALSE(socket.writeData("late", 15, 9));             // closing: nothing more is taken
  EXPECT_FALSE(socket.connect("127.0.0.1", server.port()));  // still open until the writes are out
  server.readOn();
  // The server thread and the callbacks finish independently, so the wait covers both: the
  // server's end of reading, and four events, namely connect, two writes and disconnect.
  ASSERT_TRUE(
      loop.runUntil([&] { return server.done() && events.order.size() == 4 && events.read == "hello"; }, kWait));
  EXPECT_EQ(events.order, (std::vector<std::string>{"connect", "write 7", "write 8", "disconnect"}));
  // A close that was asked for reports an empty error, unlike the failed attempt above.
  EXPECT_EQ(events.errors, (std::vector<std::string>{""}));
  EXPECT_TRUE(server.endedByEof());
  EXPECT_EQ(server.received(), big + "tail");
  EXPECT_TRUE(socket.isDisconnected());
}
