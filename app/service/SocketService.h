#pragma once

#include "service/SocketServiceDelegate.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/TcpSocket.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Carries serialized analytics envelopes to the log server over plain TCP: one envelope per
// connection, no framing, the client closes right after the write; and keeps itself connected.
// Everything runs on the main run loop (asserted in debug builds); the socket's own worker thread
// hands its events over by posting to that loop.
class SocketService {
 public:
  // The log server may restart without telling us; while no connection is open, ask again this
  // often.
  static constexpr double kReconnectInterval = 2.0;
  // A write that has not gone out by then ends its connection.
  static constexpr double kWriteTimeout = 15.0;

  // Makes the socket and starts the reconnect timer.
  SocketService();
  ~SocketService();
  SocketService(const SocketService&) = delete;
  SocketService& operator=(const SocketService&) = delete;

  SocketServiceDelegate* socketServiceDelegate() const { return socketServiceDelegate_; }
  void setSocketServiceDelegate(SocketServiceDelegate* delegate) { socketServiceDelegate_ = delegate; }

  void startTimer();
  void stopTimer();
  // Timer target: reconnects once an address is known and the socket is disconnected.
  void reConnect();
  // Keeps the address for reconnects and starts a connection to it.
  void socketConn(const std::string& host, int32_t port);
  // Writes the bytes on the open connection and closes it after them, then asks for the next
  // connection. False when no connection was open, so nothing was written.
  bool sendData(const std::string& bytes);
  // Ends the open connection, whose disconnect opens the next one at once.
  void renewConnection();

  const std::optional<std::string>& ip() const { return ip_; }
  int32_t port() const { return port_; }
  bool isGetAddress() const { return isGetAddress_; }
  net::TcpSocket& socket() { return *socket_; }

 private:
  void onConnected();
  void onDisconnected(const std::string& error);

  std::unique_ptr<net::TcpSocket> socket_;
  std::optional<std::string> ip_;
  int32_t port_ = 0;
  bool isGetAddress_ = false;
  // Whether the connection that ended last had completed. A failed attempt does not retry at once
  // (that would spin while the server is down); the timer asks again.
  bool wasConnected_ = false;
  foundation::TimerRef reConnectTimer_;
  SocketServiceDelegate* socketServiceDelegate_ = nullptr;
};
