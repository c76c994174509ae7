#pragma once

#include "platform/foundation/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace foundation {
class RunLoop;
}

namespace net {

// An asynchronous TCP client socket: one connection at a time, worked by a thread of its own, with
// every callback delivered on the run loop that was the main loop when the socket was made.
//
// The socket moves between disconnected, connecting and connected. A connect request is refused at
// once while a connection is open or being opened (a connection closing after its writes counts as
// open until it has closed) and when the host is empty. Every connection that ends is reported
// once through the disconnect callback, a connection attempt that failed included. No callback
// arrives after the socket is destroyed.
class TcpSocket {
 public:
  enum class State { Disconnected, Connecting, Connected };

  struct Callbacks {
    std::function<void(const std::string& host, uint16_t port)> didConnect;
    std::function<void(const std::string& data, long tag)> didRead;
    std::function<void(long tag)> didWrite;
    // The error's description; empty when the connection ended by a requested disconnect.
    std::function<void(const std::string& error)> didDisconnect;
  };

  TcpSocket();
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  void setCallbacks(Callbacks callbacks);

  // Starts a connection (no time-out). Fails, with the reason, when refused at once.
  foundation::Result<void> connect(const std::string& host, uint16_t port);
  // Asks for incoming data, without a time-out: whatever arrives is handed to didRead, with this
  // tag, until the connection ends. Called while connecting, it applies once the connection is open.
  void readData(long tag);
  // Queues a copy of the bytes on the open connection; didWrite reports when all of them have been
  // handed to the system. A write not done within `timeout` seconds (0: none) ends the connection.
  // False when there is no open connection (nothing is queued then).
  bool writeData(const std::string& bytes, double timeout, long tag);
  // Closes the connection once the writes queued so far have gone out.
  void disconnectAfterWriting();
  // Closes at once; queued writes are dropped.
  void disconnect();

  State state() const;
  bool isConnected() const { return state() == State::Connected; }
  bool isDisconnected() const { return state() == State::Disconnected; }

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
