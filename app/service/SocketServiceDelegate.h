#pragma once

class SocketService;

// What the analytics transport tells its owner. The usage reporter implements it.
class SocketServiceDelegate {
 public:
  virtual ~SocketServiceDelegate() = default;
  // A connection to the log server has completed.
  virtual void socketServiceConn(SocketService& service) = 0;
  // A connection has ended (an attempt that never completed included).
  virtual void socketServiceDis(SocketService& service) = 0;
  // The bytes handed over with sendData() have all been written on their connection. Until this
  // arrives the owner cannot know they left, so it keeps them to send again after a drop.
  virtual void socketServiceDidWrite(SocketService& service) {}
};
