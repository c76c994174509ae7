// Live text-and-photo reports on the microlive host (data/live_reports.json "reports", by id):
//
//   api/live/detail            {id, …}: the report (`time` = the station's now); code 1 for an unknown id
//   api/live/getMoreNews       {id, page, pagesize}: the report's sample posts, newest first, paged
//   api/live/timeingNews       {time, id}: the posts newer than `time`, oldest first, and `time` = now. A
//                              live report (status 1) with "live_posts" gains one post every 10 s of
//                              the station's clock (at every multiple of 10 s), at most the last 10
//   /api/live/getMoreComment   {id, page, pagesize}: the report's comments, newest first, quotes in the
//                              server's HTML (reached with a doubled slash)
//   api/live/post              {id, pid, comment, auth}: a comment added to the front of the report's
//                              thread, quoting comment `pid` when it is one of the thread's
//
// Sample posts and comments keep their age (`ago`, seconds before now).
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>

namespace station {

namespace live_report_routes {

constexpr const char* kDetailAction = "api/live/detail";
constexpr const char* kPageAction = "api/live/getMoreNews";
constexpr const char* kPollAction = "api/live/timeingNews";
constexpr const char* kCommentAction = "/api/live/getMoreComment";
constexpr const char* kPostAction = "api/live/post";
constexpr int64_t kPostInterval = 10;
constexpr int64_t kMaxPolled = 10;
constexpr int64_t kStationUtcOffset = 8 * 3600;
constexpr const char* kGuestName = "手机网友";

// Comments posted to the reports, by report, newest first, kept across restarts; handlers run on
// server threads.
struct PostedLiveComments {
  std::mutex mutex;
  std::map<std::string, Json> byReport;
  int64_t nextId = 700000;
  bool restored = false;

  Json kept() const { return {{"byReport", byReport}, {"nextId", nextId}}; }
  void restore(const Json& kept) {
    if (!kept.is_object()) return;
    if (kept.contains("byReport") && kept["byReport"].is_object())
      for (const auto& [report, list] : kept["byReport"].items())
        if (list.is_array()) byReport[report] = list;
    if (kept.contains("nextId") && kept["nextId"].is_number_integer()) nextId = kept["nextId"].get<int64_t>();
  }
};

Reply refused(const std::string& message) {
  Reply r = Reply::failure(1, message);
  r.body["data"] = {{"message", message}};
  return r;
}

// A sample with its age turned into the time it was written.
Json dated(const Json& sample, int64_t now) {
  Json out = sample;
  if (out.contains("ago")) {
    out["create_time"] = std::to_string(now - foundation::jsonInt(out, "ago"));
    out.erase("ago");
  }
  return out;
}

Json paged(const Json& all, const Json& params) {
  const int64_t page = std::max<int64_t>(1, foundation::jsonInt(params, "page", 1));
  const int64_t size = std::clamp<int64_t>(foundation::jsonInt(params, "pagesize", 15), 1, 100);
  Json lists = Json::array();
  for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(all.size()); ++i)
    lists.push_back(all[static_cast<size_t>(i)]);
  return {{"lists", lists}, {"page", page}, {"pagesize", size}, {"total", all.size()}};
}

// "2026-12-14 09:05" in the station's time zone.
std::string stationMinute(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds + kStationUtcOffset);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
  return text;
}

// A reply's HTML: the replied comment's own quotes, then the replied comment as the innermost-last
// quote, then the new text.
std::string quotedReply(const Json& replied, const std::string& text) {
  static const std::string kOwn = "<span></span>";
  const std::string content = foundation::jsonString(replied, "content");
  std::string quotes, own = content;
  if (size_t at = content.find(kOwn); at != std::string::npos) {
    quotes = content.substr(0, at);
    own = content.substr(at + kOwn.size());
  }
  return "<div class=\"content\">" + quotes + "<span class=\"blue f12\">" +
         foundation::jsonString(replied, "username") + " 于 " +
         stationMinute(foundation::jsonInt(replied, "create_time")) + " 发表</span>" + own + "</div>" + kOwn +
         htmlEscaped(text);
}

// The live reports' routes' state: the comments posted, and the handlers.
struct LiveReportRoutes {
  Station& station;
  PostedLiveComments posted;

  // Under the comments' lock: the comments kept at an earlier run, read once.
  PostedLiveComments& restored() {
    if (!posted.restored) {
      posted.restored = true;
      if (auto kept = station.keptState("live_comments")) posted.restore(*kept);
    }
    return posted;
  }
  Json report(const Json& params) {
    const Json all = station.data("live_reports");
    const std::string id = foundation::jsonString(params, "id");
    if (!all.is_object() || !all.contains("reports") || !all["reports"].is_object()) return nullptr;
    const Json& reports = all["reports"];
    if (id.empty() || !reports.contains(id) || !reports[id].is_object()) return nullptr;
    return reports[id];
  }
  // The report's comments as the server sends them: posted ones first, then the samples.
  Json thread(const std::string& id, int64_t now) {
    Json all = Json::array();
    {
      std::lock_guard lock(posted.mutex);
      if (auto it = restored().byReport.find(id); it != posted.byReport.end())
        for (const auto& c : it->second) all.push_back(c);
    }
    const Json found = report({{"id", id}});
    if (found.is_object() && found.contains("comments") && found["comments"].is_array())
      for (const auto& c : found["comments"]) all.push_back(dated(c, now));
    return all;
  }

  Reply detail(const Request& request) {
    Json found = report(request.params);
    if (!found.is_object()) return refused("直播不存在");
    for (const char* key : {"posts", "live_posts", "comments"}) found.erase(key);
    found["time"] = station.nowTime();
    return Reply::ok(found);
  }

  Reply page(const Request& request) {
    const Json found = report(request.params);
    if (!found.is_object()) return refused("直播不存在");
    const int64_t now = station.nowTime();
    Json all = Json::array();
    if (found.contains("posts") && found["posts"].is_array())
      for (const auto& p : found["posts"]) all.push_back(dated(p, now));
    return Reply::ok(paged(all, request.params));
  }

  Reply poll(const Request& request) {
    const Json found = report(request.params);
    if (!found.is_object()) return refused("直播不存在");
    const int64_t now = station.nowTime();
    const int64_t since = foundation::jsonInt(request.params, "time");
    Json lists = Json::array();
    const Json samples = found.value("live_posts", Json::array());
    if (foundation::jsonInt(found, "status") == 1 && samples.is_array() && !samples.empty()) {
      // Posts at every multiple of 10 s after `since`, up to now; a long pause gets the last few.
      const int64_t last = now / kPostInterval;
      const int64_t first = std::max(since / kPostInterval + 1, last - kMaxPolled + 1);
      const std::string id = foundation::jsonString(found, "id");
      for (int64_t k = first; k <= last; ++k) {
        Json p = samples[static_cast<size_t>(k % static_cast<int64_t>(samples.size()))];
        p["id"] = id + "-" + std::to_string(k);
        p["create_time"] = std::to_string(k * kPostInterval);
        if (!p.contains("avatar")) p["avatar"] = station.hostUrl("mob") + "pictures/avatar_default.png";
        p["video"] = "";
        p["thumb"] = found.value("thumb", "");
        p["redirect"] = found.value("redirect", "");
        lists.push_back(p);
      }
    }
    return Reply::ok({{"lists", lists}, {"time", now}});
  }

  Reply comments(const Request& request) {
    const Json found = report(request.params);
    if (!found.is_object()) return refused("直播不存在");
    return Reply::ok(paged(thread(foundation::jsonString(found, "id"), station.nowTime()), request.params));
  }

  Reply post(const Request& request) {
    const Json found = report(request.params);
    if (!found.is_object()) return refused("直播不存在");
    const std::string text = foundation::jsonString(request.params, "comment");
    if (foundation::trim(text).empty()) return refused("评论内容不能为空");
    std::string name = kGuestName, userid = "0";
    station.withSignedInUser(request.params, [&](Json& user) {
      const std::string nick = foundation::jsonString(user, "nickname");
      name = nick.empty() ? foundation::jsonString(user, "username") : nick;
      userid = foundation::jsonString(user, "userid");
      return Reply::ok(Json::object());
    });
    const std::string id = foundation::jsonString(found, "id");
    const int64_t now = station.nowTime();
    std::string content = htmlEscaped(text);
    if (const std::string pid = foundation::jsonString(request.params, "pid"); !pid.empty())
      for (const auto& c : thread(id, now))
        if (foundation::jsonString(c, "id") == pid) {
          content = quotedReply(c, text);
          break;
        }
    std::lock_guard lock(posted.mutex);
    Json comment = {{"id", std::to_string(++restored().nextId)},
                    {"username", name},
                    {"avatar", station.hostUrl("mob") + "pictures/avatar_default.png"},
                    {"content", content},
                    {"create_time", std::to_string(now)},
                    {"userid", userid},
                    {"status", "1"}};
    Json& list = posted.byReport[id];
    if (!list.is_array()) list = Json::array();
    list.insert(list.begin(), comment);
    station.keepState("live_comments", posted.kept());
    return Reply::ok({{"message", "评论成功"}, {"id", comment["id"]}}, "评论成功");
  }
};

}  // namespace live_report_routes

void Station::installLiveReportRoutes() {
  using namespace live_report_routes;
  auto routes = std::make_shared<LiveReportRoutes>(*this);
  addRoutes({
      {"microlive", kDetailAction, on(routes, &LiveReportRoutes::detail)},
      {"microlive", kPageAction, on(routes, &LiveReportRoutes::page)},
      {"microlive", kPollAction, on(routes, &LiveReportRoutes::poll)},
      {"microlive", kCommentAction, on(routes, &LiveReportRoutes::comments)},
      {"microlive", kPostAction, on(routes, &LiveReportRoutes::post)},
  });
}

}  // namespace station
