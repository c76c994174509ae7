#pragma once

#include "service/SocketService.h"
#include "service/SocketServiceDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/LazyService.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ConfigService;
class UserService;

// The application's usage reporter. It turns client sessions, page views, user actions and errors
// into analytics records, wraps each in an envelope and queues the envelope's bytes in memory; the
// queue drains through the socket transport, one envelope per connection to the log server, oldest
// first. Each action is also mirrored to the analytics mirror service. Nothing is stored.
//
// An envelope leaves the queue only once its write has completed. When its connection drops or
// the write fails, it stays at the head and goes out on the next connection. A record queued while
// a connection is open and idle goes out on that connection at once, rather than waiting until the
// server ends it. At exit, flushForExit() gives the queue a short, bounded chance to drain.
//
// Main thread only (asserted in debug builds): the transport delivers its callbacks on the main
// run loop, so the queue needs no lock.
//
// Object arguments of the action methods (text or numbers) are Json values; null means absent and
// leaves the key out.
class StatisticsService : public SocketServiceDelegate {
 public:
  struct Coordinate {
    double latitude = 0;
    double longitude = 0;
  };

  static StatisticsService& sharedInstance();
  // Tests make their own reporters; the application uses the shared one. The session store's user
  // goes into every record, the configuration names the mirror service's key, and the records carry
  // the position `locationSource` answers ((0, 0) without one).
  StatisticsService(foundation::LazyService<UserService> users, foundation::LazyService<ConfigService> config,
                    std::function<Coordinate()> locationSource = nullptr);
  ~StatisticsService() override;

  // The log server's address from the system configuration and the statistics app key. Starts the
  // mirror service the first time.
  void connection(const std::string& host, int32_t port, const std::string& appkey);
  // Starts a new client session and queues its record.
  void clientSession(const std::string& appkey);
  // Records one action; every action method below ends here.
  void clientActionLog(const std::string& ctx, const std::string& pageName, int64_t intoTime, int64_t endDateTime,
                       const std::string& action, const Json& extend);

  void actionPageView(const std::string& ctx, const std::string& pageName, int64_t intoTime, int64_t endDateTime);
  void actionFirstStart(const std::string& ctx, const std::string& pageName, const Json& adid, const Json& pid,
                        int64_t intoTime);
  void actionStart(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& adid,
                   const Json& pid, const Json& adName);
  void actionContentView(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& contentId,
                         const Json& contentTitle, const Json& catId, const Json& contentType, const Json& switchType,
                         bool isPush, int64_t viewTime, bool istop, const Json& ppage, const Json& fromlocal,
                         bool isFromInterest, bool isRelation, int32_t type);
  void actionVideoPlay(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& videoId,
                       const Json& videoTitle, const Json& catId, int64_t videoLength, int64_t loadingLength,
                       int64_t startTime, int64_t endTime, const Json& ppage, const Json& fromlocal, bool isInNews);
  void actionLiveCast(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& castType,
                      const Json& castChannelId, const Json& castChannel, int64_t videoLength, int64_t loadingLength,
                      int64_t startTime, int64_t endTime, const Json& ppage, const Json& fromlocal);
  void actionReliveCast(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& castChannel,
                        const Json& castDatetime, const Json& castTitle, int64_t videoLength, int64_t loadingLength,
                        int64_t startTime, int64_t endTime, const Json& ppage, const Json& fromlocal);
  void actionShake(const std::string& ctx, const std::string& pageName, int64_t intoTime, int64_t shakeTime,
                   const Json& shakeChannel, const Json& shakeGift);
  void actionNavClick(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& label);
  void actionBtnClick(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& label);
  void actionSlideClick(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& local,
                        const Json& listnumber, const Json& others);
  void actionLogin(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& result);
  void actionSearch(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& keyword);
  void actionGameExchange(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& result);
  void actionContentShare(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& info);
  void actionAdClick(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& adid,
                     const Json& pid, const Json& ppage, const Json& others);
  void actionShare(const std::string& ctx, const std::string& pageName, int64_t intoTime, const Json& contentId,
                   const Json& contentTitle, const Json& catId, const Json& contentType, const Json& switchType,
                   bool isPush, int64_t viewTime, bool istop, const Json& ppage, const Json& fromlocal,
                   bool isFromInterest, bool isRelation, int32_t source, int32_t shareType);

  // Queues an error record; it is not mirrored.
  void clientErrLogWithCtx(const std::string& ctx, const std::string& msg);
  // Appends a serialized envelope to the queue; on an open, idle connection it goes out at once.
  void addData(std::string bytes);

  // For the program's exit: turns the main run loop until every queued envelope has been written
  // or `seconds` have passed, connecting at once when a log-server address is known. True when
  // the queue is empty; what is left is logged and lost with the process.
  bool flushForExit(double seconds);

  // SocketServiceDelegate
  void socketServiceConn(SocketService& service) override;
  void socketServiceDis(SocketService& service) override;
  void socketServiceDidWrite(SocketService& service) override;

  static std::string getDeviceModel();
  static std::string getNetWorkStates();
  // Pretty-printed JSON text of a dictionary; empty text for an absent or empty one.
  static std::string getJsonWithDic(const Json& dic);

  // The position that goes into the device information; (0, 0) while no source is set. The
  // composition root sets the location service's last fix as the source.
  void setLocationSource(std::function<Coordinate()> source);

  // State, for the shell and tests.
  std::deque<std::string> arrayQueue() const;
  const std::optional<std::string>& APPKEY() const { return APPKEY_; }
  const std::optional<std::string>& sessionID() const { return sessionID_; }
  bool isConfigedMta() const { return isConfigedMta_; }
  SocketService& socketService() { return *socketService_; }

 private:
  friend class RunningServices;
  std::string deviceInfo() const;
  // Wraps a serialized record in an envelope under its record name and queues the envelope.
  void enqueue(const char* recordName, std::string recordBytes);
  // Has the head of the queue sent on a fresh connection when the open one is idle.
  void sendHead();

  std::optional<std::string> APPKEY_;
  std::optional<std::string> sessionID_;
  std::deque<std::string> arrayQueue_;
  // Whether the head of the queue has been handed to the transport and its write not yet confirmed.
  bool sending_ = false;
  // Whether the open connection completed while the queue was empty and has carried nothing since.
  bool idleConnection_ = false;
  foundation::LazyService<UserService> users_;
  foundation::LazyService<ConfigService> config_;
  std::unique_ptr<SocketService> socketService_;
  std::function<Coordinate()> locationSource_;
  bool isConfigedMta_ = false;
};
