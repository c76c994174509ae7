#include "service/SocketService.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/ThreadCheck.h"

#include <random>

namespace {

// Write tags only label the "write done" log line; any 32-bit number serves.
long randomTag() {
  static std::mt19937 generator{std::random_device{}()};
  return static_cast<long>(static_cast<uint32_t>(generator()));
}

}  // namespace

SocketService::SocketService() : socket_(std::make_unique<net::TcpSocket>()) {
  net::TcpSocket::Callbacks callbacks;
  callbacks.didConnect = [this](const std::string&, uint16_t) { onConnected(); };
  callbacks.didRead = [](const std::string&, long) {
    // The log server has nothing to tell us; whatever it sends is dropped.
    foundation::log::info("onSocket:didReadData");
  };
  callbacks.didWrite = [this](long tag) {
    foundation::log::console("didWriteDataWithTag  " + std::to_string(tag));
    if (socketServiceDelegate_) socketServiceDelegate_->socketServiceDidWrite(*this);
  };
  callbacks.didDisconnect = [this](const std::string& error) { onDisconnected(error); };
  socket_->setCallbacks(std::move(callbacks));
  isGetAddress_ = false;
  startTimer();
}

SocketService::~SocketService() {
  socket_->disconnect();
  stopTimer();
  // Destroying the socket waits for its worker; no callback arrives after this.
  socket_.reset();
}

void SocketService::startTimer() {
  MAIN_THREAD_ONLY();
  stopTimer();
  // Common mode: reconnecting goes on while the user scrolls.
  reConnectTimer_ = foundation::RunLoop::main().scheduleTimer(
      kReconnectInterval, true, [this](foundation::Timer&) { reConnect(); }, foundation::RunLoopMode::Common);
  reConnectTimer_->fire();
}

void SocketService::stopTimer() {
  if (reConnectTimer_) reConnectTimer_->invalidate();
  reConnectTimer_.reset();
}

void SocketService::reConnect() {
  MAIN_THREAD_ONLY();
  if (isGetAddress_ && socket_->isDisconnected()) socketConn(ip_.value_or(""), port_);
}

void SocketService::socketConn(const std::string& host, int32_t port) {
  MAIN_THREAD_ONLY();
  ip_ = host;
  port_ = port;
  if (!socket_->connect(host, static_cast<uint16_t>(port))) foundation::log::info("is aready connected");
  socket_->readData(0);
  isGetAddress_ = true;
}

bool SocketService::sendData(const std::string& bytes) {
  MAIN_THREAD_ONLY();
  bool written = false;
  if (socket_->isConnected()) {
    written = socket_->writeData(bytes, kWriteTimeout, randomTag());
    // The close waits for the write queued just before it.
    socket_->disconnectAfterWriting();
  }
  socketConn(ip_.value_or(""), port_);
  return written;
}

void SocketService::renewConnection() {
  MAIN_THREAD_ONLY();
  if (socket_->isConnected()) socket_->disconnect();
}

void SocketService::onConnected() {
  wasConnected_ = true;
  foundation::log::info("connected to the server");
  if (socketServiceDelegate_) socketServiceDelegate_->socketServiceConn(*this);
}

void SocketService::onDisconnected(const std::string& error) {
  foundation::log::console("socketDidDisconnect  " + (error.empty() ? std::string("(null)") : error));
  bool retryNow = wasConnected_;
  wasConnected_ = false;
  if (socketServiceDelegate_) socketServiceDelegate_->socketServiceDis(*this);
  if (retryNow) socketConn(ip_.value_or(""), port_);
}
