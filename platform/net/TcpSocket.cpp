/*
 * Runs a TCP connection on a private worker thread and reports its progress to a run loop. Public
 * calls hold the mutex just long enough to check or change the shared state, then post the work to
 * the io_context, whose handlers run one at a time on the worker. A connection is resolved,
 * connected and opened; reads and writes then chain themselves until finish ends it, and results
 * travel back through deliver. Handlers hold their Connection by shared pointer and check its
 * finished flag before going on, because a cancelled operation still calls its handler.
 */
#include "platform/net/TcpSocket.h"

#include "platform/foundation/RunLoop.h"

#include <asio.hpp>

#include <array>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace net {

namespace {

struct PendingWrite {
  std::string bytes;
  double timeout;
  long tag;
};

// One connection, from the connect request to its end. Everything but the flags under the
// socket's mutex is touched on the worker thread only.
struct Connection {
  explicit Connection(asio::io_context& io) : socket(io), resolver(io), writeTimer(io) {}

  asio::ip::tcp::socket socket;
  asio::ip::tcp::resolver resolver;
  asio::steady_timer writeTimer;
  std::string host;
  uint16_t port = 0;
  // The front entry is the write in flight and asio reads its bytes in place; adding at the back
  // of a deque leaves it where it is.
  std::deque<PendingWrite> writes;
  bool writing = false;
  bool open = false;
  bool finished = false;
  std::array<char, 4096> buffer{};
  // Under the socket's mutex.
  bool closeRequested = false;
  // Stays true for the rest of the connection, which keeps a second readData from starting a
  // second read chain.
  bool readRequested = false;
  long readTag = 0;
};

}  // namespace

struct TcpSocket::Impl : std::enable_shared_from_this<Impl> {
  // The work guard keeps io.run() from returning while the connection has nothing pending.
  Impl() : loop(foundation::RunLoop::main().poster()), work(asio::make_work_guard(io)) {}

  // The worker starts with the first connection: a socket never connected (the log server's
  // address not yet known) costs no thread at the program's start, and no join at its end. Under
  // the mutex.
  void startWorker() {
    if (!thread.joinable()) thread = std::thread([this] { io.run(); });
  }

  // The thread is moved out under the mutex but joined without it: a handler still running may
  // need the mutex, and joining while holding it would deadlock. Nothing is reported, since the
  // owner is going away.
  void shutdown() {
    std::thread worker;
    {
      std::lock_guard lock(mutex);
      if (auto conn = current) asio::post(io, [this, conn] { finish(conn, "", false); });
      worker = std::move(thread);
    }
    work.reset();
    io.stop();
    if (worker.joinable()) worker.join();
    std::lock_guard lock(mutex);
    current.reset();
  }

  // Hands a callback to the run loop; it runs only while the socket still exists.
  void deliver(std::function<void(Callbacks&)> call) {
    loop.post([weak = weak_from_this(), call = std::move(call)] {
      if (auto self = weak.lock()) call(self->callbacks);
    });
  }

  void startConnect(const std::shared_ptr<Connection>& conn) {
    conn->resolver.async_resolve(
        conn->host, std::to_string(conn->port),
        [this, conn](const asio::error_code& ec, const asio::ip::tcp::resolver::results_type& results) {
          // A successful lookup may already be queued when finish runs; going on would let
          // async_connect open the closed socket again.
          if (conn->finished) return;
          if (ec) return finish(conn, ec.message(), true);
          asio::async_connect(conn->socket, results,
                              [this, conn](const asio::error_code& error, const asio::ip::tcp::endpoint&) {
                                if (conn->finished) return;
                                if (error) return finish(conn, error.message(), true);
                                opened(conn);
                              });
        });
  }

  // The state change and the reading of both flags share one lock. So a readData call either comes
  // first and leaves its request to be picked up here, or sees Connected and starts the read
  // itself, but not both.
  void opened(const std::shared_ptr<Connection>& conn) {
    conn->open = true;
    bool read = false, close = false;
    {
      std::lock_guard lock(mutex);
      state = State::Connected;
      read = conn->readRequested;
      close = conn->closeRequested;
    }
    deliver([host = conn->host, port = conn->port](Callbacks& cb) {
      if (cb.didConnect) cb.didConnect(host, port);
    });
    if (close) return finish(conn, "", true);
    if (read) startRead(conn);
  }

  void startRead(const std::shared_ptr<Connection>& conn) {
    // One read is outstanding at a time, so the single buffer is enough. Its bytes are copied
    // before the next read reuses it. TCP keeps no message bounds: 10000 bytes arrive as at least
    // three didRead calls of up to 4096 each.
    conn->socket.async_read_some(asio::buffer(conn->buffer), [this, conn](const asio::error_code& ec, size_t n) {
      if (conn->finished) return;
      if (ec) {
        if (ec == asio::error::eof) return finish(conn, "Socket closed by remote peer", true);
        return finish(conn, ec.message(), true);
      }
      long tag;
      {
        std::lock_guard lock(mutex);
        tag = conn->readTag;
      }
      deliver([data = std::string(conn->buffer.data(), n), tag](Callbacks& cb) {
        if (cb.didRead) cb.didRead(data, tag);
      });
      startRead(conn);
    });
  }

  void nextWrite(const std::shared_ptr<Connection>& conn) {
    // Called after each queued write and each completed one; the writing flag keeps two
    // async_write operations from mixing their bytes on the stream.
    if (conn->finished || conn->writing) return;
    if (conn->writes.empty()) {
      bool close;
      {
        std::lock_guard lock(mutex);
        close = conn->closeRequested;
      }
      if (close) finish(conn, "", true);
      return;
    }
    conn->writing = true;
    const PendingWrite& write = conn->writes.front();
    // The clock starts when the write reaches the front, so time spent waiting behind other writes
    // does not count.
    if (write.timeout > 0) {
      conn->writeTimer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(write.timeout)));
      conn->writeTimer.async_wait([this, conn](const asio::error_code& ec) {
        if (!ec && !conn->finished && conn->writing) finish(conn, "Write operation timed out", true);
      });
    }
    asio::async_write(conn->socket, asio::buffer(write.bytes), [this, conn](const asio::error_code& ec, size_t) {
      conn->writeTimer.cancel();
      conn->writing = false;
      if (conn->finished) return;
      if (ec) return finish(conn, ec.message(), true);
      // Must follow the finished check: finish empties the queue, and front() on an empty deque is
      // undefined.
      long tag = conn->writes.front().tag;
      conn->writes.pop_front();
      deliver([tag](Callbacks& cb) {
        if (cb.didWrite) cb.didWrite(tag);
      });
      nextWrite(conn);
    });
  }

  // Ends a connection once: closes it, marks the socket disconnected and reports the end.
  void finish(const std::shared_ptr<Connection>& conn, const std::string& error, bool report) {
    // Several ends can meet on one connection, such as a read and a write both failing; the first
    // one wins and the rest do nothing.
    if (conn->finished) return;
    conn->finished = true;
    asio::error_code ignored;
    conn->resolver.cancel();
    conn->writeTimer.cancel();
    if (conn->socket.is_open()) {
      conn->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
      conn->socket.close(ignored);
    }
    conn->writes.clear();
    {
      std::lock_guard lock(mutex);
      // The socket is free for a new connect from here on, before didDisconnect for the old
      // connection has been delivered.
      if (current == conn) {
        current.reset();
        state = State::Disconnected;
      }
    }
    if (report)
      deliver([error](Callbacks& cb) {
        if (cb.didDisconnect) cb.didDisconnect(error);
      });
  }

  // The loop the socket was made on; what comes after it has ended is dropped.
  foundation::LoopPoster loop;
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::thread thread;
  Callbacks callbacks;  // run-loop thread only

  mutable std::mutex mutex;
  State state = State::Disconnected;
  std::shared_ptr<Connection> current;
};

TcpSocket::TcpSocket() : impl_(std::make_shared<Impl>()) {}

// Joins the worker, which is what lets posted handlers hold a plain reference to Impl.
TcpSocket::~TcpSocket() { impl_->shutdown(); }

void TcpSocket::setCallbacks(Callbacks callbacks) { impl_->callbacks = std::move(callbacks); }

// A refusal is reported by the return value alone; a failure after acceptance comes through
// didDisconnect.
foundation::Result<void> TcpSocket::connect(const std::string& host, uint16_t port) {
  auto& d = *impl_;
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard lock(d.mutex);
    if (host.empty() || d.state != State::Disconnected)
      return foundation::Error{host.empty() ? "Invalid host parameter (empty)"
                                            : "Attempting to connect while connected or accepting connections"};
    conn = std::make_shared<Connection>(d.io);
    conn->host = host;
    conn->port = port;
    d.current = conn;
    d.state = State::Connecting;
    d.startWorker();
  }
  asio::post(d.io, [&d, conn] { d.startConnect(conn); });
  return {};
}

void TcpSocket::readData(long tag) {
  auto& d = *impl_;
  std::shared_ptr<Connection> conn;
  bool start = false;
  {
    std::lock_guard lock(d.mutex);
    conn = d.current;
    if (!conn) return;
    start = !conn->readRequested && d.state == State::Connected;
    conn->readRequested = true;
    conn->readTag = tag;
  }
  // While connecting, the connection starts reading once it opens.
  if (start)
    asio::post(d.io, [&d, conn] {
      if (!conn->finished) d.startRead(conn);
    });
}

// True means queued, not sent: if the connection ends first, the bytes are dropped without a
// didWrite.
bool TcpSocket::writeData(const std::string& bytes, double timeout, long tag) {
  auto& d = *impl_;
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard lock(d.mutex);
    if (d.state != State::Connected || !d.current || d.current->closeRequested) return false;
    conn = d.current;
  }
  asio::post(d.io, [&d, conn, write = PendingWrite{bytes, timeout, tag}]() mutable {
    if (conn->finished) return;
    conn->writes.push_back(std::move(write));
    d.nextWrite(conn);
  });
  return true;
}

void TcpSocket::disconnectAfterWriting() {
  auto& d = *impl_;
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard lock(d.mutex);
    conn = d.current;
    if (!conn || conn->closeRequested) return;
    conn->closeRequested = true;
  }
  // Posted behind the writes already queued, so they go out first.
  asio::post(d.io, [&d, conn] {
    // An idle connection closes right here, as nextWrite finds the queue empty; a busy one closes
    // from its last write's handler.
    if (conn->open) d.nextWrite(conn);
    // Still connecting: the connection closes as soon as it opens.
  });
}

void TcpSocket::disconnect() {
  auto& d = *impl_;
  std::shared_ptr<Connection> conn;
  {
    std::lock_guard lock(d.mutex);
    conn = d.current;
    if (!conn) return;
    // Makes writeData refuse at once, before the worker has reached the posted finish.
    conn->closeRequested = true;
  }
  asio::post(d.io, [&d, conn] { d.finish(conn, "", true); });
}

TcpSocket::State TcpSocket::state() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state;
}

}  // namespace net
