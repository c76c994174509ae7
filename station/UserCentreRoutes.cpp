// The user centre's server side: the daily sign-in on the fun host (consecutive days, points added
// to the user's first account once a day), the browsing history on the content host (recorded by
// "addbookmark", listed and deleted like the favourites), and the feedback form page of the
// regional content site.
#include "station/Station.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <algorithm>
#include <map>
#include <mutex>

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
constexpr const char* kFeedbackState = "feedback";

struct FeedbackBook {
  std::mutex mutex;
  bool restored = false;
  Json entries = Json::array();
};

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
  r.raw =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\"><title>用户反馈</title><style>"
      "body{margin:0;padding:12px 15px;font:15px sans-serif;color:#333;background:#f5f5f5}"
      "h3{margin:4px 0 12px;font-size:18px}label{display:block;margin:12px 0 6px;color:#666}"
      "textarea,input,select{box-sizing:border-box;width:100%;padding:8px;border:1px solid #ccc;"
      "border-radius:4px;background:#fff;font:15px sans-serif}"
      "button{width:100%;margin-top:18px;padding:10px;border:0;border-radius:4px;background:#d9363e;"
      "color:#fff;font-size:16px}.note{color:#d9363e}"
      ".count{margin:4px 0 0;text-align:right;color:#999;font-size:13px}.count.over{color:#d9363e}"
      "</style></head><body>" +
      body + "</body></html>";
  return r;
}

// The kinds of feedback the form offers, in its order.
constexpr const char* kFeedbackKinds[] = {"功能建议", "内容纠错", "使用问题", "其他"};
// What one sender may write: the content site's field limits, in characters as the form's own
// `maxlength` counts them (UTF-16 units, a line break as one).
constexpr size_t kFeedbackContentLimit = 2000;
constexpr size_t kFeedbackContactLimit = 100;
// The feedback kept, newest last; the oldest go first beyond this many.
constexpr size_t kFeedbackKept = 500;

// What the sender had in the form, given back with a refusal so nothing typed is lost.
struct FeedbackTyped {
  std::string kind, content, contact;
};

// A form's text as its field counts it: the line breaks a browser sends as CR LF count as one.
size_t formCharacters(const std::string& text) {
  return foundation::utf16Length(foundation::replaceAll(text, "\r\n", "\n"));
}

// The count of a field against its limit, as the form shows it under the field.
std::string countLine(size_t count, size_t limit) {
  std::string line = std::to_string(count) + "/" + std::to_string(limit);
  if (count > limit) line += "，已超出" + std::to_string(count - limit) + "字";
  return line;
}

// The fields take more than their limits rather than cut what is typed or pasted without a word:
// the count under the content shows where it stands as it is typed, and a form over a limit is
// not sent but says so, what was typed kept in it. Without script the station refuses it alike.
std::string feedbackForm(const std::string& note, const FeedbackTyped& typed = {}) {
  std::string kinds;
  for (const char* kind : kFeedbackKinds)
    kinds += std::string("<option") + (typed.kind == kind ? " selected" : "") + ">" + kind + "</option>";
  const size_t typedCount = formCharacters(typed.content);
  const std::string content = std::to_string(kFeedbackContentLimit);
  const std::string contact = std::to_string(kFeedbackContactLimit);
  return "<h3>用户反馈</h3><p id=\"note\" class=\"note\"" + std::string(note.empty() ? " hidden" : "") + ">" + note +
         "</p><form method=\"post\"><label for=\"kind\">反馈类型</label><select id=\"kind\" name=\"info[type]\">" +
         kinds +
         "</select><label for=\"content\">反馈内容</label><textarea id=\"content\" name=\"info[content]\" rows=\"6\" "
         "placeholder=\"请写下您的意见和建议\">" +
         htmlEscaped(typed.content) + "</textarea><p id=\"count\" class=\"count" +
         (typedCount > kFeedbackContentLimit ? " over" : "") + "\">" + countLine(typedCount, kFeedbackContentLimit) +
         "</p><label for=\"contact\">联系方式</label>"
         "<input id=\"contact\" name=\"info[contact]\" placeholder=\"手机号或邮箱（选填）\" value=\"" +
         htmlEscaped(typed.contact) +
         "\">"
         "<input type=\"hidden\" name=\"dosubmit\" value=\"1\"><button type=\"submit\">提交</button></form>"
         "<script>(function(){var f=document.querySelector('form'),t=document.getElementById('content'),"
         "c=document.getElementById('contact'),n=document.getElementById('count'),"
         "o=document.getElementById('note'),limit=" +
         content + ",contactLimit=" + contact +
         ";function show(){var "
         "k=t.value.length;n.textContent=k+'/'+limit+(k>limit?'，已超出'+(k-limit)+'字':'');n.className=k>limit?'count "
         "over':'count';}"
         "function say(text){o.textContent=text;o.hidden=false;}"
         "t.addEventListener('input',show);show();"
         "f.addEventListener('submit',function(e){if(t.value.length>limit){e.preventDefault();"
         "say('反馈内容超出'+limit+'字，请精简后再提交');}else if(c.value.length>contactLimit){e.preventDefault();"
         "say('联系方式超出'+contactLimit+'字，请精简后再提交');}});})();</script>";
}

// The fields of a posted form (application/x-www-form-urlencoded).
std::map<std::string, std::string> formFields(const std::string& body) {
  std::map<std::string, std::string> fields;
  for (const auto& pair : foundation::split(body, "&")) {
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    auto decode = [](std::string text) {
      std::replace(text.begin(), text.end(), '+', ' ');
      return foundation::percentUnescape(text).value_or("");
    };
    fields[decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : decode(pair.substr(eq + 1));
  }
  return fields;
}

// The user centre routes' state: the feedback kept, and the handlers.
struct UserCentreRoutes {
  Station& station;
  FeedbackBook feedback;

  // The day of the sign-in, in the station's time zone.
  int64_t today() { return (station.nowTime() + kSignZoneOffset) / kSignDay; }

  Reply signInState(const Request& request) {
    return station.withSignedInUser(request.params, [&](Json& user) {
      int64_t days = 0, last = 0;
      const int64_t now = today();
      signState(user, now, days, last);
      const std::string message =
          last == now ? kSignedToday : "今日还未签到，签到可领" + std::to_string(kSignPoints) + "个积分";
      return Reply::ok({{"lianxu", days}, {"message", message}});
    });
  }

  Reply signIn(const Request& request) {
    return station.withSignedInUser(request.params, [&](Json& user) {
      int64_t days = 0, last = 0;
      const int64_t now = today();
      signState(user, now, days, last);
      if (last == now) return Reply::failure(kSignRefused, kSignedToday);
      user["qiandao_lianxu"] = days + 1;
      user["qiandao_day"] = now;
      addSignPoints(user, kSignPoints);
      return Reply::ok({{"message", "签到成功，获得" + std::to_string(kSignPoints) + "个积分"}}, "签到成功");
    });
  }

  // Only a signed-in user's history is kept; the application ignores the answer.
  Reply addBookmark(const Request& request) {
    const std::string id = centreText(request.params, "id");
    if (id.empty()) return Reply::failure(kBookmarkRefused, "记录失败");
    return station.withSignedInUser(request.params, [&](Json& user) {
      Json& marks = station.userMarks(user, kBookmarks);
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
                      {"inputtime", station.nowTime()}});
      marks = std::move(kept);
      return Reply::ok({{"message", "记录成功"}});
    });
  }

  Reply bookmarks(const Request& request) {
    return station.marksAction(request, kBookmarks, {"删除失败", "记录不存在", "删除成功"});
  }

  // The feedback form: a plain page of the content site, opened with its form token. What is posted
  // is kept with the station's state, so it outlasts a restart.
  Reply feedbackAction(const Request& request) {
    if (feedbackQueryValue(request.action, "formid") != "16") return feedbackPage(404, "<p>表单不存在</p>");
    if (feedbackQueryValue(request.action, "pc_hash") != kFeedbackToken)
      return feedbackPage(403, "<p>表单令牌无效</p>");
    if (request.method != "POST") return feedbackPage(200, feedbackForm(""));
    auto fields = formFields(request.body);
    const FeedbackTyped typed{fields["info[type]"], fields["info[content]"], fields["info[contact]"]};
    const std::string content = foundation::trim(typed.content);
    const std::string contact = foundation::trim(typed.contact);
    std::string kind = typed.kind;
    if (std::find(std::begin(kFeedbackKinds), std::end(kFeedbackKinds), kind) == std::end(kFeedbackKinds))
      kind = kFeedbackKinds[std::size(kFeedbackKinds) - 1];
    // A refusal gives the form back with what was typed in it.
    if (content.empty()) return feedbackPage(400, feedbackForm("请填写反馈内容", typed));
    if (formCharacters(content) > kFeedbackContentLimit)
      return feedbackPage(400, feedbackForm("反馈内容过长，请精简后再提交", typed));
    if (formCharacters(contact) > kFeedbackContactLimit)
      return feedbackPage(400, feedbackForm("联系方式过长，请精简后再提交", typed));
    std::lock_guard lock(feedback.mutex);
    if (!feedback.restored) {
      feedback.restored = true;
      if (auto kept = station.keptState(kFeedbackState); kept && kept->is_array()) feedback.entries = *kept;
    }
    feedback.entries.push_back(
        {{"type", kind}, {"content", content}, {"contact", contact}, {"time", station.nowTime()}});
    while (feedback.entries.size() > kFeedbackKept) feedback.entries.erase(feedback.entries.begin());
    station.keepState(kFeedbackState, feedback.entries);
    return feedbackPage(200, "<h3>用户反馈</h3><p>提交成功，感谢您的反馈！</p>");
  }
};

}  // namespace

void Station::installUserCentreRoutes() {
  auto routes = std::make_shared<UserCentreRoutes>(*this);
  addRoutes({
      {"fun", "usercenter/qiandaocheck", on(routes, &UserCentreRoutes::signInState)},
      {"fun", "usercenter/qiandao", on(routes, &UserCentreRoutes::signIn)},
      {"mob", kAddBookmarkAction, on(routes, &UserCentreRoutes::addBookmark)},
      {"mob", kBookmarkAction, on(routes, &UserCentreRoutes::bookmarks)},
      {"mob", std::string(kFeedbackPrefix) + "*", on(routes, &UserCentreRoutes::feedbackAction), Signing::None},
  });
}

}  // namespace station
