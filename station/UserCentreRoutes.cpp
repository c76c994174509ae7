// The user centre's server side: the daily sign-in on the fun host (consecutive days, points added
// to the user's first account once a day), the browsing history on the content host (recorded by
// "addbookmark", listed and deleted like the favourites), and the feedback form page of the
// regional content site.
#include "station/Station.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

namespace station {

namespace {

constexpr const char* kBookmarkAction = "mob.php?m=mobile&c=member&a=bookmark&_version=v2";
constexpr const char* kAddBookmarkAction = "mob.php?m=mobile&c=member&a=addbookmark&_version=v2";
constexpr const char* kBookmarks = "bookmarks";
constexpr int64_t kBookmarkRefused = 1;

constexpr int64_t kSignRefused = 1;
constexpr int64_t kSignPoints = 10;
// The sample user has signed in on the three days before the station started.
constexpr int64_t kSampleDays = 3;
constexpr const char* kSignedToday = "今日已签到，明日再来";
// The station's days run in its time zone, UTC+8.
constexpr int64_t kSignZoneOffset = 8 * 3600;
constexpr int64_t kSignDay = 86400;

constexpr const char* kFeedbackPrefix = "index.php?m=formguide&c=index&a=show";
constexpr const char* kFeedbackToken = "Wq7Rb2";

std::string centreText(const Json& object, const char* key) { return foundation::jsonString(object, key); }

// The consecutive days and the last day signed, made on first use.
void signState(Json& user, int64_t today, int64_t& days, int64_t& last) {
  if (!user.contains("qiandao_day")) {
    user["qiandao_day"] = today - 1;
    user["qiandao_lianxu"] = kSampleDays;
  }
  days = foundation::jsonInt(user, "qiandao_lianxu");
  last = foundation::jsonInt(user, "qiandao_day");
  // A day missed ends the run.
  if (last < today - 1) days = 0;
}

void addSignPoints(Json& user, int64_t points) {
  if (!user.contains("mymoney") || !user["mymoney"].is_array() || user["mymoney"].empty() ||
      !user["mymoney"][0].is_object()) {
    user["mymoney"] = Json::array({{{"fum_id", "1"}, {"fum_gold", "0"}, {"fum_gold_total", "0"}}});
  }
  Json& account = user["mymoney"][0];
  for (const char* key : {"fum_gold", "fum_gold_total"})
    account[key] = std::to_string(foundation::integerValue(centreText(account, key)) + points);
}

// A query's value; "" when absent.
std::string feedbackQueryValue(const std::string& action, const std::string& key) {
  const size_t q = action.find('?');
  if (q == std::string::npos) return "";
  for (const auto& pair : foundation::split(action.substr(q + 1), "&")) {
    const size_t eq = pair.find('=');
    if (pair.substr(0, eq) == key)
      return eq == std::string::npos ? "" : foundation::percentUnescape(pair.substr(eq + 1)).value_or("");
  }
  return "";
}

Reply feedbackPage(int status, const std::string& body) {
  Reply r;
  r.status = status;
  r.contentType = "text/html; charset=utf-8";
  r.raw = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>用户反馈</title></head><body>" + body +
          "</body></html>";
  return r;
}

}  // namespace

void Station::installUserCentreRoutes() {
  const auto today = [this] { return (nowTime() + kSignZoneOffset) / kSignDay; };

  addAction("fun", "usercenter/qiandaocheck", [this, today](const Request& request) {
    return withSignedInUser(request.params, [&](Json& user) {
      int64_t days = 0, last = 0;
      const int64_t now = today();
      signState(user, now, days, last);
      const std::string message =
          last == now ? kSignedToday : "今日还未签到，签到可领" + std::to_string(kSignPoints) + "个积分";
      return Reply::ok({{"lianxu", days}, {"message", message}});
    });
  });

  addAction("fun", "usercenter/qiandao", [this, today](const Request& request) {
    return withSignedInUser(request.params, [&](Json& user) {
      int64_t days = 0, last = 0;
      const int64_t now = today();
      signState(user, now, days, last);
      if (last == now) return Reply::failure(kSignRefused, kSignedToday);
      user["qiandao_lianxu"] = days + 1;
      user["qiandao_day"] = now;
      addSignPoints(user, kSignPoints);
      return Reply::ok({{"message", "签到成功，获得" + std::to_string(kSignPoints) + "个积分"}}, "签到成功");
    });
  });

  // Only a signed-in user's history is kept; the application ignores the answer.
  addAction("mob", kAddBookmarkAction, [this](const Request& request) {
    const std::string id = centreText(request.params, "id");
    if (id.empty()) return Reply::failure(kBookmarkRefused, "记录失败");
    return withSignedInUser(request.params, [&](Json& user) {
      Json& marks = userMarks(user, kBookmarks);
      Json kept = Json::array();
      std::string record;
      for (const Json& mark : marks) {
        if (centreText(mark, "id") == id)
          record = centreText(mark, "record");
        else
          kept.push_back(mark);
      }
      if (record.empty()) {
        const int64_t next = foundation::jsonInt(user, "bookmarks_next") + 1;
        user["bookmarks_next"] = next;
        record = std::to_string(next);
      }
      // A second visit moves the item to the top of the history.
      kept.push_back({{"record", record},
                      {"id", id},
                      {"catid", centreText(request.params, "catid")},
                      {"nowtime", foundation::jsonInt(request.params, "nowtime")},
                      {"inputtime", nowTime()}});
      marks = std::move(kept);
      return Reply::ok({{"message", "记录成功"}});
    });
  });

  addAction("mob", kBookmarkAction, [this](const Request& request) {
    return marksAction(request, kBookmarks, {"删除失败", "记录不存在", "删除成功"});
  });

  // The feedback form: a plain page of the content site, opened with its form token.
  addPrefixAction(
      "mob", kFeedbackPrefix,
      [](const Request& request) {
        if (feedbackQueryValue(request.action, "formid") != "16") return feedbackPage(404, "<p>表单不存在</p>");
        if (feedbackQueryValue(request.action, "pc_hash") != kFeedbackToken)
          return feedbackPage(403, "<p>表单令牌无效</p>");
        return feedbackPage(200,
                            "<h3>用户反馈</h3><form method=\"post\"><p><textarea name=\"info[content]\" rows=\"6\" "
                            "placeholder=\"请写下您的意见和建议\"></textarea></p><p><input name=\"info[contact]\" "
                            "placeholder=\"联系方式（选填）\"></p><p><button type=\"submit\">提交</button></p></form>");
      },
      Signing::None);
}

}  // namespace station
