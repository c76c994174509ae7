/*
 * Turns usage events into serialized records and delivers them in order to the log server, copying
 * the actions to the analytics mirror. The action methods gather their arguments into JSON for
 * clientActionLog(), which fills a record; enqueue() wraps it and addData() appends it to
 * arrayQueue_. The socket's callbacks drain the queue: a completed connection sends the head, a
 * confirmed write removes it, and a drop leaves it for the next connection. sending_ and
 * idleConnection_ carry the state between them. connection() supplies the app key and address and
 * clientSession() the session id; action records made earlier carry empty texts there.
 */
#include "service/StatisticsService.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/class/userService/UserService.h"

#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/services/AnalyticsMirror.h"

#include "MobileAnalysis.pb.h"
#include "OstrelCommon.pb.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <map>

namespace {

// The log server files every record of this client under this channel.
constexpr int32_t kChannel = 1007;
constexpr const char* kMsgType = "mobile_analysis";

// Whole seconds; the cast drops any fraction.
int64_t nowSeconds() { return static_cast<int64_t>(foundation::now()); }

std::string decimal(int64_t value) { return std::to_string(value); }

// A text read as a 32-bit integer the way the platform's text-to-int conversion reads it: leading
// blanks, an optional sign, the digits up to the first other character, clamped to the int32
// range; no digits read as 0.
int32_t intValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // Either sign is stepped over, but only a minus is remembered: " -12ab" gives -12 and "+5" gives
  // 5.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // The limit is one above INT32_MAX so that "-2147483648" still comes out exactly. Stopping at
    // the first larger value keeps it below 22 billion, so a text of any length cannot overflow
    // the int64; "99999999999" stops after ten digits and is clamped to INT32_MAX below.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The signed-in user's id as the records carry it; 0 when nobody is signed in.
int32_t currentUserId(UserService& users) {
  // A signed-in user whose info or id is absent also gives 0, as does an id that does not start
  // with a number, so 0 does not prove that nobody was signed in.
  if (!users.isLogin()) return 0;
  auto info = users.userInfo();
  return info && info->userid ? intValue(*info->userid) : 0;
}

// Puts an object argument under its key; an absent one leaves the key out.
void putObject(Json& extend, const char* key, const Json& value) {
  // Only a null counts as absent; an empty text or a 0 is recorded. `extend` must be an object or
  // null for the key to be set.
  if (!value.is_null()) extend[key] = value;
}

// Shared by content views and shares, so that both records describe the content under the same
// keys. The flags come in two forms, is_push and istop as the texts "1" and "0", from_interest and
// from_relation as numbers; changing a form changes the JSON that is recorded.
Json contentViewKeys(const Json& contentId, const Json& contentTitle, const Json& catId, const Json& contentType,
                     bool isPush, int64_t viewTime, bool istop, const Json& ppage, const Json& fromlocal,
                     bool isFromInterest, bool isRelation) {
  Json extend = Json::object();
  putObject(extend, "content_id", contentId);
  putObject(extend, "content_title", contentTitle);
  putObject(extend, "cat_id", catId);
  putObject(extend, "content_type", contentType);
  extend["is_push"] = isPush ? "1" : "0";
  extend["view_time"] = viewTime;
  extend["istop"] = istop ? "1" : "0";
  putObject(extend, "ppage", ppage);
  putObject(extend, "fromlocal", fromlocal);
  extend["from_interest"] = isFromInterest ? 1 : 0;
  extend["from_relation"] = isRelation ? 1 : 0;
  return extend;
}

// Plain numbers have no absent state, so these four keys are written even when they are 0, unlike
// the keys that go through putObject().
void putPlayingTimes(Json& extend, int64_t videoLength, int64_t loadingLength, int64_t startTime, int64_t endTime) {
  extend["video_length"] = videoLength;
  extend["loading_length"] = loadingLength;
  extend["start_time"] = startTime;
  extend["end_time"] = endTime;
}

}  // namespace

StatisticsService::StatisticsService(foundation::LazyService<UserService> users,
                                     foundation::LazyService<ConfigService> config,
                                     std::function<Coordinate()> locationSource)
    : users_(std::move(users)),
      config_(std::move(config)),
      socketService_(std::make_unique<SocketService>()),
      locationSource_(std::move(locationSource)) {
  // The socket service has already fired its timer once in its constructor, but without an address
  // it starts no connection, so no event is missed before the delegate is set here.
  socketService_->setSocketServiceDelegate(this);
}

StatisticsService::~StatisticsService() {
  // The delegate is cleared first because the socket service disconnects as it is destroyed, and
  // that must not call back into a reporter that is itself ending.
  socketService_->setSocketServiceDelegate(nullptr);
  socketService_.reset();
}

// An empty function may be set: deviceInfo() then reports the position (0, 0).
void StatisticsService::setLocationSource(std::function<Coordinate()> source) { locationSource_ = std::move(source); }

// Returns a copy, so the caller can walk it while the queue goes on changing.
std::deque<std::string> StatisticsService::arrayQueue() const { return arrayQueue_; }

// ---- connecting and sessions ----

void StatisticsService::connection(const std::string& host, int32_t port, const std::string& appkey) {
  MAIN_THREAD_ONLY();
  // The mirror is started once, while connection() may be called again with another address or app
  // key. Without a configured key it starts with an empty one.
  if (!isConfigedMta_) {
    services::AnalyticsMirror::shared().startWithAppKey(config_->value("kMTAKey").value_or(""));
    isConfigedMta_ = true;
  }
  // Applies to action and error records made from now on; those already queued keep the key they
  // were serialized with.
  APPKEY_ = appkey;
  socketService_->socketConn(host, port);
}

void StatisticsService::clientSession(const std::string& appkey) {
  MAIN_THREAD_ONLY();
  services::AnalyticsMirror::shared().setReportStrategy(1);
  std::string version = foundation::Bundle::main().shortVersion();
  const std::string& uuid = device::Device::current().vendorIdentifier();
  int64_t now = nowSeconds();
  // The device and the second make up the id: for the identifier ABC at 1700000000 it is
  // "Statictics_ABC_1700000000". Action and error records made after this carry it, which is what
  // ties them to this session record. Two calls within the same second give the same id.
  sessionID_ = "Statictics_" + uuid + "_" + decimal(now);

  client_session record;
  // The session record takes the key passed in, not APPKEY_, so it does not depend on connection()
  // having been called.
  record.set_appkey(appkey);
  record.set_uuid(uuid);
  record.set_sessionid(*sessionID_);
  record.set_channel(kChannel);
  record.set_appversion(version);
  record.set_deviceinfo(deviceInfo());
  record.set_userid(currentUserId(*users_));
  record.set_datetime(decimal(now));
  // Partial serialization does not insist on required fields being set, so a record with a gap
  // still goes out.
  enqueue("client_session", record.SerializePartialAsString());
}

std::string StatisticsService::deviceInfo() const {
  const auto& device = device::Device::current();
  const auto& screen = device.screen();
  // The source is asked for each session record; without one the position is (0, 0).
  Coordinate position = locationSource_ ? locationSource_() : Coordinate{};
  char resolution[64];
  // Size times scale, cut to whole numbers: 375 by 667 at scale 2 gives "750_1334".
  std::snprintf(resolution, sizeof resolution, "%d_%d", static_cast<int>(screen.width * screen.scale),
                static_cast<int>(screen.height * screen.scale));
  char gps[128];
  // Latitude first, each with six decimals: 30.5 and 114.25 give "30.500000:114.250000".
  std::snprintf(gps, sizeof gps, "%lf:%lf", position.latitude, position.longitude);
  Json info = {{"operate_system", "iOS"},
               {"system_version", device.systemVersion()},
               {"mobile_model", getDeviceModel()},
               {"mobile_resolution", resolution},
               {"device_number", device.vendorIdentifier()},
               {"user_gps", gps},
               {"network_operator", ""},
               {"network_operator_name", ""},
               {"network_type", getNetWorkStates()}};
  // The result is JSON text inside a protobuf string field, so a new fact needs only a new key
  // here and no change to the message.
  return getJsonWithDic(info);
}

// ---- records ----

void StatisticsService::clientActionLog(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                        int64_t endDateTime, const std::string& action, const Json& extend) {
  MAIN_THREAD_ONLY();
  const std::string& uuid = device::Device::current().vendorIdentifier();
  auto& users = *users_;
  // Read once for both the record and the mirror, so the two name the same user.
  const auto user = users.isLogin() ? users.userInfo() : nullptr;
  const bool hasUserId = user && user->userid;

  action_log record;
  record.set_appkey(APPKEY_.value_or(""));
  record.set_uuid(uuid);
  record.set_sessionid(sessionID_.value_or(""));
  record.set_ctx(ctx);
  record.set_pagename(pageName);
  record.set_action(action);
  // A null or empty `extend` becomes an empty text here, as for page views.
  record.set_extendinfo(getJsonWithDic(extend));
  record.set_userid(hasUserId ? intValue(*user->userid) : 0);
  record.set_datetime(decimal(intoTime));
  record.set_enddatetime(decimal(endDateTime));
  enqueue("action_log", record.SerializePartialAsString());

  // The mirror's properties take the record's texts over once its bytes are queued, rather than
  // copying them.
  Json properties = Json::object();
  properties["pagename"] = std::move(*record.mutable_pagename());
  properties["extendinfo"] = std::move(*record.mutable_extendinfo());
  properties["ctx"] = std::move(*record.mutable_ctx());
  properties["uuid"] = std::move(*record.mutable_uuid());
  // With no session yet, the mirror gets no sessionid key at all, while the log server's record
  // carries an empty one.
  if (sessionID_) properties["sessionid"] = std::move(*record.mutable_sessionid());
  // The mirror gets the id as its original text and the record gets it as a number: an id "12ab"
  // is "12ab" here and 12 there. Signed out, both get the number 0.
  if (hasUserId)
    properties["userId"] = *user->userid;
  else
    properties["userId"] = 0;
  // The mirror's end time is always the time of the call, also for page views.
  properties["end_datetime"] = decimal(nowSeconds());
  properties["datetime"] = std::move(*record.mutable_datetime());
  services::AnalyticsMirror::shared().trackCustomKeyValueEvent(action, std::move(properties));

  // The object test comes first because page views pass null, which has no keys to look up. The
  // queue length in the line is read after enqueue(), so it counts this record as well.
  std::string title = "(null)";
  if (extend.is_object() && extend.contains("content_title")) title = foundation::jsonText(extend["content_title"]);
  foundation::log::console("clientActionLogWithCtx:" + title + "  " + std::to_string(arrayQueue_.size()));
}

// Errors go to the log server only, not to the mirror, and are stamped with the time of this call.
void StatisticsService::clientErrLogWithCtx(const std::string& ctx, const std::string& msg) {
  MAIN_THREAD_ONLY();
  error_log record;
  record.set_appkey(APPKEY_.value_or(""));
  record.set_uuid(device::Device::current().vendorIdentifier());
  record.set_sessionid(sessionID_.value_or(""));
  record.set_ctx(ctx);
  record.set_errmsg(msg);
  record.set_userid(currentUserId(*users_));
  record.set_datetime(decimal(nowSeconds()));
  enqueue("error_log", record.SerializePartialAsString());
}

// Protobuf bytes do not say which message they hold, so the envelope carries the record's name
// beside them. The name passed in must match the message that was serialized.
void StatisticsService::enqueue(const char* recordName, std::string recordBytes) {
  ostrel_common envelope;
  envelope.set_msgdata(std::move(recordBytes));
  envelope.set_msgrequest(recordName);
  envelope.set_msgresponse(0);
  envelope.set_msgtype(kMsgType);
  addData(envelope.SerializePartialAsString());
}

void StatisticsService::addData(std::string bytes) {
  MAIN_THREAD_ONLY();
  arrayQueue_.push_back(std::move(bytes));
  // An open connection that took nothing (the queue was empty when it completed) would otherwise
  // hold this record until the server ends it, or lose it at exit.
  sendHead();
}

void StatisticsService::sendHead() {
  // Each of these cases needs nothing now. Without an idle connection, the next one to complete
  // sends the head; while a record is being sent, its connection closes after the write and the
  // following one takes the next record. Three records queued while connecting thus leave on three
  // connections, in order.
  if (!idleConnection_ || sending_ || arrayQueue_.empty()) return;
  // Cleared before the renewal, so that a second record added while the new connection is still
  // being made does not ask for another renewal; it just waits in the queue.
  idleConnection_ = false;
  // A connection that has idled may be ending at the server as the record is written, and bytes it
  // takes then are gone without a word. The idle one is ended here instead; its disconnect opens the
  // next connection at once, which carries the record as soon as it completes.
  socketService_->renewConnection();
}

// True when the queue is empty at the end, false when records remain. The wait runs the main run
// loop in place, so other work posted to that loop can run before this returns.
bool StatisticsService::flushForExit(double seconds) {
  MAIN_THREAD_ONLY();
  if (arrayQueue_.empty()) return true;
  // Without an address no connection can be made, so waiting would only use up the time.
  if (socketService_->isGetAddress()) {
    // Do not wait for the reconnect timer: the time left is short.
    socketService_->reConnect();
    // The two calls cover different states: reConnect() acts when the socket is disconnected, this
    // one when a connection is open and idle. Each does nothing in the other's case.
    sendHead();
    // Connecting and write confirmations arrive through this loop, so blocking in any other way
    // would keep the queue from emptying. Each record needs its own connection, so two records
    // take two connects within `seconds`.
    foundation::RunLoop::main().runUntil([this] { return arrayQueue_.empty(); }, seconds);
  }
  if (arrayQueue_.empty()) return true;
  foundation::log::info("usage records not sent before exit: " + std::to_string(arrayQueue_.size()));
  return false;
}

// ---- the transport's callbacks ----

void StatisticsService::socketServiceConn(SocketService& service) {
  MAIN_THREAD_ONLY();
  foundation::log::info("socketServiceConn");
  // A new connection means the previous one has ended: whatever was handed to it without a
  // confirmed write goes out again here.
  sending_ = false;
  // With nothing to send, the connection stays open and is marked idle; the next addData() sees
  // the mark and renews it.
  idleConnection_ = arrayQueue_.empty();
  if (idleConnection_) return;
  // Copied, not moved: the record must stay at the head until its write is confirmed.
  std::string head = arrayQueue_.front();
  // False when the write was not taken, and then no confirmation may remove the head. The
  // confirmation is posted to the main loop, so it cannot arrive before the flag is set here.
  sending_ = service.sendData(head);
}

void StatisticsService::socketServiceDidWrite(SocketService&) {
  MAIN_THREAD_ONLY();
  // Only a record still counted as being sent is removed. A confirmation that comes after the flag
  // was cleared removes nothing, so that record goes out again and the server can receive it
  // twice.
  if (sending_ && !arrayQueue_.empty()) arrayQueue_.pop_front();
  sending_ = false;
}

void StatisticsService::socketServiceDis(SocketService&) {
  MAIN_THREAD_ONLY();
  // The head was not confirmed written; it stays first in line for the next connection.
  sending_ = false;
  // The connection that was idle is gone, so there is nothing for sendHead() to renew; a record
  // added now waits for the next one to complete.
  idleConnection_ = false;
}

// ---- action methods ----

void StatisticsService::actionPageView(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                       int64_t endDateTime) {
  // The one action that passes on the caller's end time; the others end at the time of the call.
  // It has no extras, so null is passed and extendinfo stays empty.
  clientActionLog(ctx, pageName, intoTime, endDateTime, "pageview", nullptr);
}

void StatisticsService::actionFirstStart(const std::string& ctx, const std::string& pageName, const Json& adid,
                                         const Json& pid, int64_t intoTime) {
  // Starts as an object, not null; with adid and pid both absent it stays empty and is recorded as
  // an empty text.
  Json extend = Json::object();
  putObject(extend, "adid", adid);
  putObject(extend, "pid", pid);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "frist_start", extend);
}

void StatisticsService::actionStart(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                    const Json& adid, const Json& pid, const Json& adName) {
  // The same keys as a first start, plus the advertisement's name.
  Json extend = Json::object();
  putObject(extend, "adid", adid);
  putObject(extend, "pid", pid);
  putObject(extend, "name", adName);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "start", extend);
}

void StatisticsService::actionContentView(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                          const Json& contentId, const Json& contentTitle, const Json& catId,
                                          const Json& contentType, const Json& /*switchType: not recorded*/,
                                          bool isPush, int64_t viewTime, bool istop, const Json& ppage,
                                          const Json& fromlocal, bool isFromInterest, bool isRelation, int32_t type) {
  Json extend = contentViewKeys(contentId, contentTitle, catId, contentType, isPush, viewTime, istop, ppage, fromlocal,
                                isFromInterest, isRelation);
  // Only 0 to 3 are recorded, and 0 is a value like the others. A caller with no type passes
  // something outside the range, such as -1, and the key is left out.
  if (type >= 0 && type <= 3) extend["type"] = type;
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "content_view", extend);
}

void StatisticsService::actionVideoPlay(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                        const Json& videoId, const Json& videoTitle, const Json& catId,
                                        int64_t videoLength, int64_t loadingLength, int64_t startTime, int64_t endTime,
                                        const Json& ppage, const Json& fromlocal, bool isInNews) {
  Json extend = Json::object();
  putObject(extend, "video_id", videoId);
  putObject(extend, "video_title", videoTitle);
  putObject(extend, "cat_id", catId);
  putObject(extend, "ppage", ppage);
  putObject(extend, "fromlocal", fromlocal);
  putPlayingTimes(extend, videoLength, loadingLength, startTime, endTime);
  // Present only when true, unlike the content flags, which are written either way: a missing key
  // means the video was not played in a news item.
  if (isInNews) extend["with_video"] = 1;
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "video_play", extend);
}

void StatisticsService::actionLiveCast(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                       const Json& castType, const Json& castChannelId, const Json& castChannel,
                                       int64_t videoLength, int64_t loadingLength, int64_t startTime, int64_t endTime,
                                       const Json& ppage, const Json& fromlocal) {
  // A live cast is identified by its type, channel id and channel; it carries no title.
  Json extend = Json::object();
  putObject(extend, "cast_type", castType);
  putObject(extend, "cast_channel_id", castChannelId);
  putObject(extend, "cast_channel", castChannel);
  putObject(extend, "ppage", ppage);
  putObject(extend, "fromlocal", fromlocal);
  putPlayingTimes(extend, videoLength, loadingLength, startTime, endTime);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "live_cast", extend);
}

void StatisticsService::actionReliveCast(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                         const Json& castChannel, const Json& castDatetime, const Json& castTitle,
                                         int64_t videoLength, int64_t loadingLength, int64_t startTime, int64_t endTime,
                                         const Json& ppage, const Json& fromlocal) {
  // A replay is identified by channel, datetime and title, without the type and channel id of a
  // live cast.
  Json extend = Json::object();
  putObject(extend, "cast_channel", castChannel);
  putObject(extend, "cast_datetime", castDatetime);
  putObject(extend, "cast_title", castTitle);
  putPlayingTimes(extend, videoLength, loadingLength, startTime, endTime);
  putObject(extend, "ppage", ppage);
  putObject(extend, "fromlocal", fromlocal);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "relive_cast", extend);
}

void StatisticsService::actionShake(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                    int64_t shakeTime, const Json& shakeChannel, const Json& shakeGift) {
  Json extend = Json::object();
  putObject(extend, "shake_channel", shakeChannel);
  putObject(extend, "shake_gift", shakeGift);
  // Written even when 0, while an absent channel or gift leaves its key out.
  extend["shake_time"] = shakeTime;
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "shake", extend);
}

void StatisticsService::actionNavClick(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                       const Json& label) {
  // The same shape as a button click; only the action name tells the two apart.
  Json extend = Json::object();
  putObject(extend, "label", label);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "nav_click", extend);
}

void StatisticsService::actionBtnClick(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                       const Json& label) {
  Json extend = Json::object();
  putObject(extend, "label", label);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "btn_click", extend);
}

void StatisticsService::actionSlideClick(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                         const Json& local, const Json& listnumber, const Json& others) {
  // The three keys are independent: without a list number, the other two are still recorded.
  Json extend = Json::object();
  putObject(extend, "local", local);
  putObject(extend, "listnumber", listnumber);
  putObject(extend, "others", others);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "slide_click", extend);
}

void StatisticsService::actionLogin(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                    const Json& result) {
  // The result keeps the JSON type it came with, so a number 1 and a text "1" are recorded
  // differently.
  Json extend = Json::object();
  putObject(extend, "result", result);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "login", extend);
}

void StatisticsService::actionSearch(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                     const Json& keyword) {
  // An empty keyword is recorded as an empty text; only null leaves the key out.
  Json extend = Json::object();
  putObject(extend, "keyword", keyword);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "search", extend);
}

void StatisticsService::actionGameExchange(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                           const Json& result) {
  Json extend = Json::object();
  putObject(extend, "result", result);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "game_exchange", extend);
}

void StatisticsService::actionContentShare(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                           const Json& info) {
  // The value goes in whole under one key, so an object stays nested: {"info": {...}}.
  Json extend = Json::object();
  putObject(extend, "info", info);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "content_share", extend);
}

void StatisticsService::actionAdClick(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                      const Json& adid, const Json& pid, const Json& ppage, const Json& others) {
  // Uses the same adid and pid keys as the start records, so a click can be matched with the start
  // that showed the advertisement.
  Json extend = Json::object();
  putObject(extend, "adid", adid);
  putObject(extend, "pid", pid);
  putObject(extend, "ppage", ppage);
  putObject(extend, "others", others);
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), "ad_click", extend);
}

void StatisticsService::actionShare(const std::string& ctx, const std::string& pageName, int64_t intoTime,
                                    const Json& contentId, const Json& contentTitle, const Json& catId,
                                    const Json& contentType, const Json& /*switchType: not recorded*/, bool isPush,
                                    int64_t viewTime, bool istop, const Json& ppage, const Json& fromlocal,
                                    bool isFromInterest, bool isRelation, int32_t source, int32_t shareType) {
  // `source` chooses the action name and `shareType` the platform, independently of each other:
  // source 4 with share type 3 makes a "video_play_share" record whose "from" is "timeline".
  static const std::map<int32_t, const char*> kActions = {
      {1, "content_view_share"}, {2, "live_cast_share"}, {3, "relive_cast_share"}, {4, "video_play_share"}};
  static const std::map<int32_t, const char*> kPlatforms = {{1, "weibo"}, {2, "singlemessage"}, {3, "timeline"}};
  Json extend = contentViewKeys(contentId, contentTitle, catId, contentType, isPush, viewTime, istop, ppage, fromlocal,
                                isFromInterest, isRelation);
  // A share type outside the table leaves "from" out, and the record is still made.
  if (auto it = kPlatforms.find(shareType); it != kPlatforms.end()) extend["from"] = it->second;
  auto action = kActions.find(source);
  // An unknown source still makes a record, under an empty action name.
  clientActionLog(ctx, pageName, intoTime, nowSeconds(), action != kActions.end() ? action->second : "", extend);
}

// ---- device facts ----

std::string StatisticsService::getDeviceModel() {
  // Matched exactly against the machine identifier: "iPhone8,1" gives "iPhone6S Plus". These names
  // go into the session records as they are written here, so rewording one splits a model's
  // records between two names.
  static const std::map<std::string, std::string> kModels = {{"i386", "iPhone Simulator"},
                                                             {"x86_64", "iPhone Simulator"},
                                                             {"iPhone1,1", "iPhone 2G"},
                                                             {"iPhone1,2", "iPhone 3G"},
                                                             {"iPhone2,1", "iPhone 3GS"},
                                                             {"iPhone3,1", "iPhone 4(GSM)"},
                                                             {"iPhone3,2", "iPhone 4(GSM Rev A)"},
                                                             {"iPhone3,3", "iPhone 4(CDMA)"},
                                                             {"iPhone4,1", "iPhone 4S"},
                                                             {"iPhone5,1", "iPhone 5(GSM)"},
                                                             {"iPhone5,2", "iPhone 5(GSM+CDMA)"},
                                                             {"iPhone5,3", "iPhone 5c(GSM)"},
                                                             {"iPhone5,4", "iPhone 5c(Global)"},
                                                             {"iPhone6,1", "iphone 5s(GSM)"},
                                                             {"iPhone6,2", "iphone 5s(Global)"},
                                                             {"iPhone7,1", "iPhone6 Plus"},
                                                             {"iPhone7,2", "iPhone6"},
                                                             {"iPhone8,1", "iPhone6S Plus"},
                                                             {"iPhone8,2", "iPhone6S"},
                                                             {"iPod1,1", "iPod Touch 1G"},
                                                             {"iPod2,1", "iPod Touch 2G"},
                                                             {"iPod3,1", "iPod Touch 3G"},
                                                             {"iPod4,1", "iPod Touch 4G"},
                                                             {"iPod5,1", "iPod Touch 5G"},
                                                             {"iPad1,1", "iPad"},
                                                             {"iPad2,1", "iPad 2(WiFi)"},
                                                             {"iPad2,2", "iPad 2(GSM)"},
                                                             {"iPad2,3", "iPad 2(CDMA)"},
                                                             {"iPad2,4", "iPad 2(WiFi + New Chip)"},
                                                             {"iPad3,1", "iPad 3(WiFi)"},
                                                             {"iPad3,2", "iPad 3(GSM+CDMA)"},
                                                             {"iPad3,3", "iPad 3(GSM)"},
                                                             {"iPad3,4", "iPad 4(WiFi)"},
                                                             {"iPad3,5", "iPad 4(GSM)"},
                                                             {"iPad3,6", "iPad 4(GSM+CDMA)"},
                                                             {"iPad2,5", "iPad mini (WiFi)"},
                                                             {"iPad2,6", "iPad mini (GSM)"},
                                                             {"iPad2,7", "ipad mini (GSM+CDMA)"}};
  const auto& device = device::Device::current();
  auto it = kModels.find(device.machine());
  // A machine not in the table is reported by the platform's own model text, so a new device still
  // gets a name, if a less exact one.
  std::string name = it != kModels.end() ? it->second : device.model();
  foundation::log::info("----设备类型---" + name);
  return name;
}

std::string StatisticsService::getNetWorkStates() {
  // Code 0 gives a text of its own, so "no network" differs from an empty result, which means that
  // there was no network item or that its code, such as 4, is not listed.
  static const std::map<int, std::string> kTypes = {{0, "无网络"}, {1, "2G"}, {2, "3G"}, {3, "4G"}, {5, "WIFI"}};
  std::string state;
  const auto& device = device::Device::current();
  // The status bar has at most one data-network item here; without one no code can be read.
  if (device.hasDataNetworkItem()) {
    if (auto it = kTypes.find(device.networkTypeCode()); it != kTypes.end()) state = it->second;
    foundation::log::info(state);
  }
  return state;
}

std::string StatisticsService::getJsonWithDic(const Json& dic) {
  // Null, an empty object and anything that is not an object give an empty text, so a record
  // without extras does not carry "null" or "{}".
  if (!dic.is_object() || dic.empty()) return "";
  return foundation::toPrettyJson(dic);
}
