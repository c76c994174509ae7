// The signed-in user's own submissions on the pai host: twenty sample submissions every user has,
// after everything the user posted through "api/article/post/" (newest first); the list by review
// state, the counts per state, one submission in full and the play address of its video.
#include "station/Station.h"

#include "platform/foundation/Json.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace station {

namespace {

// Must not exceed the number of entries in kSampleTitles, because sampleSubmission() indexes that
// array with 0 to kSampleSubmissions - 1 and no bounds check. Raising it means adding titles
// first.
constexpr int kSampleSubmissions = 20;
constexpr int64_t kSampleSpacing = 7 * 3600;  // seconds between two samples
// Shared by sampleSubmission(), which builds the video paths from it, and videoAddress(), which
// tells a sample video from an uploaded one by it. The samples' picture paths spell the same
// folder out themselves.
constexpr const char* kSampleVideoPrefix = "/samples/";

const char* const kSampleTitles[] = {
    "小区门口的路灯坏了一周", "老街菜市场周末人气旺",   "公交站台的顶棚漏雨",     "滨江公园的樱花开了",
    "学校门口早高峰车辆拥堵", "社区志愿者清理河道垃圾", "人行道上的井盖松动",     "夜市新开了一条美食街",
    "暴雨后地下通道积水",     "广场舞音量太大影响休息", "新建的自行车道投入使用", "老旧小区加装电梯开工",
    "路边共享单车乱停乱放",   "图书馆延长了开放时间",   "十字路口的信号灯不亮",   "运动公园新添健身器材",
    "小区垃圾分类站建好了",   "过街天桥的扶梯停运",     "城郊的油菜花田金黄一片", "施工工地夜间噪音扰民"};

// "6" and every state not named here read as under review, so the caller gets a label for any
// input.
const char* stateName(const std::string& state) {
  if (state == "7") return "已采用";
  if (state == "8") return "未采用";
  return "审核中";
}

const char* channelName(const std::string& id) {
  if (id == "1") return "新闻爆料";
  if (id == "2") return "城市随拍";
  if (id == "3") return "民生求助";
  return "";
}

// Strings and integers come out alike, so a stored 7 and a stored "7" compare equal in the filters
// below. A missing key, null, a fraction or any other type gives an empty text. The contains()
// test has to come first, since [] on a const Json must not be given a missing key.
std::string textOf(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) return {};
  const Json& v = object[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  return {};
}

// A submission as the detail answers it, whatever its source.
struct Submission {
  Json detail;
  int64_t time = 0;
};

using CoverOf = std::function<std::optional<std::string>(const std::string&)>;

// A submission the user posted, with the addresses of its files on the pai host. `paiBase` is the
// pai host's address: a posted file's path ("/uploads/file/…") lies under it as the FTP server
// keeps it, so the path after its "/" is the file's address there. `coverOf` names the cover the
// station made of an uploaded video (a path under the pai host).
Submission postedSubmission(const Json& s, const std::string& userId, int64_t now, const std::string& picturesBase,
                            const std::string& paiBase, const CoverOf& coverOf) {
  Json files = Json::array();
  int pictures = 0, videos = 0;
  // A video whose first picture could not be had keeps the stock cover.
  auto videoCover = [&](const std::string& path) {
    // An empty std::function throws when called, so a caller that passes no coverOf gets the stock
    // cover through this test.
    const auto cover = coverOf ? coverOf(path) : std::nullopt;
    return cover ? paiBase + *cover : picturesBase + "news_3.png";
  };
  // A missing or non-array "files" gives an empty array, so the submission simply has no files.
  // Either way the conditional yields a temporary array, which the range-for keeps alive for the
  // whole loop.
  for (const Json& f : s.contains("files") && s["files"].is_array() ? s["files"] : Json::array()) {
    const std::string path = textOf(f, "filepath"), kind = textOf(f, "filetype");
    // substr(1) throws on an empty string, hence the test; a file without a path gets the bare
    // host address.
    const std::string address = paiBase + (path.empty() ? path : path.substr(1));
    // A file of any other kind is still listed in "files" but enters neither count.
    if (kind == "1") ++pictures;
    if (kind == "2") ++videos;
    // A picture serves as its own preview, while every other kind goes through videoCover().
    files.push_back({{"filepath", path},
                     {"status", "1"},
                     {"filetype", kind},
                     {"description", textOf(f, "description")},
                     {"filesize", textOf(f, "filesize")},
                     {"fileurl", address},
                     {"imgurl", kind == "1" ? address : videoCover(path)}});
  }
  // A post without a status counts as under review, so it matches the "6" filter and the "6" count
  // as well as the label.
  const std::string state = textOf(s, "status").empty() ? "6" : textOf(s, "status");
  // Only an integer create_time is taken; without one the submission is dated at the moment of the
  // request.
  const int64_t time =
      s.contains("create_time") && s["create_time"].is_number_integer() ? s["create_time"].get<int64_t>() : now;
  const std::string channel = textOf(s, "channel_id");
  return {{{"article_id", textOf(s, "article_id")},
           {"channel_id", channel},
           {"channel_name", channelName(channel)},
           {"article_title", textOf(s, "article_title")},
           {"article_content", textOf(s, "article_content")},
           {"article_status", state},
           {"article_status_name", stateName(state)},
           {"article_addtime", std::to_string(time)},
           {"article_updatetime", std::to_string(time)},
           {"article_img_num", std::to_string(pictures)},
           {"article_video_num", std::to_string(videos)},
           {"user_id", userId},
           {"operating_message", ""},
           {"files", files}},
          time};
}

// The i-th of the samples every user has: states and channels in turn, seven hours apart.
Submission sampleSubmission(int i, const Json& user, const std::string& userId, int64_t now,
                            const std::string& picturesBase) {
  // State and channel both follow i % 3 and so move in step: i = 4 gives state 7 in channel 2.
  // Over i = 0 to 19 that makes seven samples in state 6, seven in state 7 and six in state 8.
  const std::string state = std::to_string(6 + i % 3);
  const std::string channel = std::to_string(1 + i % 3);
  // The ids run from 1001 to 1020 and depend only on i, so an id taken from the list finds the
  // same sample in a later detail request.
  const std::string id = std::to_string(1001 + i);
  // Counted back from the current clock, so the samples keep their age: the first is always 7
  // hours old, the last 140.
  const int64_t time = now - (i + 1) * kSampleSpacing;
  // The numbers cycle through 1 to 8, and the second picture is three steps ahead of the first, so
  // the two always differ: i = 6 gives news_7 and news_2.
  const std::string picture1 = picturesBase + "news_" + std::to_string(1 + i % 8) + ".png";
  const std::string picture2 = picturesBase + "news_" + std::to_string(1 + (i + 3) % 8) + ".png";
  const std::string video = std::string(kSampleVideoPrefix) + "shot_" + id + ".mp4";
  const char* message = state == "7" ? "感谢爆料，已转交相关部门" : state == "8" ? "内容与频道不符，未予采用" : "";
  // Every fourth sample is pictures only, as a reader without a video posts it.
  const bool withVideo = i % 4 != 3;
  // The video must stay the last element, because the erase below removes the last one for a
  // sample without video. Its fileurl is empty; videoAddress() gives out the play address by
  // filepath.
  Json files = Json::array({{{"filepath", "/samples/shot_" + id + "_1.jpg"},
                             {"status", "1"},
                             {"filetype", "1"},
                             {"description", ""},
                             {"filesize", "48213"},
                             {"fileurl", picture1},
                             {"imgurl", picture1}},
                            {{"filepath", "/samples/shot_" + id + "_2.jpg"},
                             {"status", "1"},
                             {"filetype", "1"},
                             {"description", ""},
                             {"filesize", "51377"},
                             {"fileurl", picture2},
                             {"imgurl", picture2}},
                            {{"filepath", video},
                             {"status", "1"},
                             {"filetype", "2"},
                             {"description", ""},
                             {"filesize", "1048576"},
                             {"fileurl", ""},
                             {"imgurl", picture1}}});
  // Applies to i = 3, 7, 11, 15 and 19. The article text and article_video_num below follow the
  // same flag, so they agree with the files that remain.
  if (!withVideo) files.erase(files.size() - 1);
  return {
      {{"article_id", id},
       {"channel_id", channel},
       {"channel_name", channelName(channel)},
       {"article_title", kSampleTitles[i]},
       {"article_content",
        std::string(kSampleTitles[i]) +
            (withVideo
                 ? "。附近居民反映已经有一段时间了，希望有关部门尽快处理。我们拍下了现场的照片和视频，请记者帮忙关注"
                   "。"
                 : "。附近居民反映已经有一段时间了，希望有关部门尽快处理。我们拍下了现场的照片，请记者帮忙关注。")},
       {"article_status", state},
       {"article_status_name", stateName(state)},
       {"article_addtime", std::to_string(time)},
       {"article_updatetime", std::to_string(time)},
       {"article_img_num", "2"},
       {"article_video_num", withVideo ? "1" : "0"},
       {"user_id", userId},
       {"real_name", textOf(user, "realname")},
       {"operating_real_name", state == "6" ? "" : "编辑部"},
       {"operating_message", message},
       {"files", files}},
      time};
}

// The user's posts (newest first), then the samples.
std::vector<Submission> submissionsOf(const Json& user, int64_t now, const std::string& picturesBase,
                                      const std::string& paiBase, const CoverOf& coverOf) {
  std::vector<Submission> out;
  const std::string userId = textOf(user, "userid");
  // The conditional yields a temporary copy whose life the const reference extends. With no usable
  // array it is null, which the is_array() test below turns away.
  const Json& posted = user.contains("submissions") && user["submissions"].is_array() ? user["submissions"] : Json();
  if (posted.is_array()) {
    for (const Json& s : posted)
      if (s.is_object()) out.push_back(postedSubmission(s, userId, now, picturesBase, paiBase, coverOf));
    // Newest first relies on the stored order being oldest first; the times are not compared. The
    // reversal must come before the samples are added, or they would end up ahead of the posts and
    // oldest first.
    std::reverse(out.begin(), out.end());
  }
  for (int i = 0; i < kSampleSubmissions; ++i) out.push_back(sampleSubmission(i, user, userId, now, picturesBase));
  return out;
}

// A field the detail lacks becomes an empty text, so every row carries the same set of keys.
Json listRow(const Json& detail) {
  Json row = Json::object();
  for (const char* key :
       {"article_id", "channel_id", "article_title", "article_status", "article_addtime", "article_updatetime",
        "user_id", "article_img_num", "article_video_num", "article_status_name"})
    row[key] = detail.contains(key) ? detail[key] : Json("");
  row["article_workflow"] = "1";
  row["article_thumb"] = "";
  return row;
}

// The whole text must be a number: "12" gives 12, while "12a" gives the fallback. The empty text
// needs its own test, as strtoll would read it as 0 with nothing left over. Negative values pass
// through, so callers set their own limits.
int64_t numberParam(const Json& params, const char* key, int64_t fallback) {
  const std::string text = textOf(params, key);
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  return text.empty() || *end != '\0' ? fallback : value;
}

// The routes of the user's own submissions.
struct MySubmissionRoutes {
  // Held by reference, so the station must outlive the handlers registered with it.
  Station& station;

  // The user's submissions: the posts (newest first), then the samples every user has.
  std::vector<Submission> all(const Json& user) {
    // Built anew for each request from the user's record and the clock, with nothing cached. The
    // stock pictures lie on the mob host and the uploaded files on the pai host. The lambda is
    // used only during this call, so capturing this is enough.
    return submissionsOf(user, station.nowTime(), station.hostUrl("mob") + "pictures/", station.hostUrl("pai"),
                         [this](const std::string& path) { return station.uploadedVideoCover(path); });
  }

  Reply list(const Request& r) {
    return station.withSignedInUser(r.params, [&](Json& user) {
      // An absent state or "-1", the id counts() gives the entry for all, selects everything.
      // Filtering comes before paging, so total and pages count only the matching rows.
      const std::string state = textOf(r.params, "article_status");
      std::vector<Json> rows;
      for (const auto& s : all(user))
        if (state.empty() || state == "-1" || textOf(s.detail, "article_status") == state)
          rows.push_back(listRow(s.detail));
      // The lower limit of 1 also keeps the division for "pages" below from dividing by zero.
      const int64_t size = std::clamp<int64_t>(numberParam(r.params, "pagesize", 15), 1, 100);
      const int64_t page = std::max<int64_t>(numberParam(r.params, "page", 1), 1);
      const int64_t total = static_cast<int64_t>(rows.size());
      Json list = Json::array();
      // Pages count from 1: with 20 rows and size 15, page 2 covers rows 15 to 19. A page past the
      // end gives an empty list, not a failure.
      for (int64_t i = (page - 1) * size; i < std::min(total, page * size); ++i)
        list.push_back(rows[static_cast<size_t>(i)]);
      // The page count rounds up: 20 rows at 15 a page give (20 + 14) / 15 = 2, and no rows give
      // 0.
      return Reply::ok(Json{
          {"list", list}, {"total", total}, {"size", size}, {"nowpage", page}, {"pages", (total + size - 1) / size}});
    });
  }

  Reply counts(const Request& r) {
    return station.withSignedInUser(r.params, [&](Json& user) {
      int counts[3] = {0, 0, 0};
      const auto submissions = all(user);
      for (const auto& s : submissions) {
        const std::string state = textOf(s.detail, "article_status");
        // The length test is needed because texts compare character by character, so "65" also
        // lies between "6" and "8". The digit then picks the slot: "7" goes to counts[1]. A
        // submission in another state counts only in the total. A user without posts gets 20, 7, 7
        // and 6.
        if (state >= "6" && state <= "8" && state.size() == 1) ++counts[state[0] - '6'];
      }
      // The service hands the ids out both as numbers and as digit texts.
      return Reply::ok(Json::array({{{"id", -1}, {"name", "全部"}, {"num", submissions.size()}},
                                    {{"id", "6"}, {"name", "审核中"}, {"num", counts[0]}},
                                    {{"id", 7}, {"name", "已采用"}, {"num", counts[1]}},
                                    {{"id", "8"}, {"name", "未采用"}, {"num", counts[2]}}}));
    });
  }

  Reply detail(const Request& r) {
    return station.withSignedInUser(r.params, [&](Json& user) {
      const std::string id = textOf(r.params, "article_id");
      for (const auto& s : all(user))
        if (textOf(s.detail, "article_id") == id) {
          // Copied because the submission is const here and the two extra fields belong to this
          // reply alone.
          Json detail = s.detail;
          detail["authors"] = Json::array();
          detail["article_workflow"] = "1";
          return Reply::ok(detail);
        }
      return Reply::failure(1, "文章不存在");
    });
  }

  // Only a video of one of the user's own submissions has an address.
  Reply videoAddress(const Request& r) {
    return station.withSignedInUser(r.params, [&](Json& user) {
      const std::string path = textOf(r.params, "filepath");
      // The path must equal that of a listed file of kind "2". So "/samples/shot_1004.mp4" is not
      // found, since sample 1004 (i = 3) has no video. Both builders always set "files", which the
      // const [] depends on.
      for (const auto& s : all(user))
        for (const Json& f : s.detail["files"])
          if (textOf(f, "filetype") == "2" && textOf(f, "filepath") == path && !path.empty()) {
            // rfind with position 0 tests only the start of the path. All sample videos play the
            // same clip on the mob host; an uploaded one plays from the pai host, with the leading
            // "/" dropped as in postedSubmission(). The check for an empty path above keeps
            // substr(1) valid.
            const std::string address = path.rfind(kSampleVideoPrefix, 0) == 0
                                            ? station.hostUrl("mob") + "media/pattern.mp4"
                                            : station.hostUrl("pai") + path.substr(1);
            return Reply::ok(Json{{"playurl", address}});
          }
      return Reply::failure(1, "视频不存在");
    });
  }
};

}  // namespace

void Station::installMySubmissionRoutes() {
  // One object serves all four routes and holds no state between requests beyond its reference to
  // the station.
  auto routes = std::make_shared<MySubmissionRoutes>(*this);
  addRoutes({
      {"pai", "api/article/lists/", on(routes, &MySubmissionRoutes::list)},
      {"pai", "api/article/user_count", on(routes, &MySubmissionRoutes::counts)},
      {"pai", "api/article/get/", on(routes, &MySubmissionRoutes::detail)},
      {"pai", "api/video/url", on(routes, &MySubmissionRoutes::videoAddress)},
  });
}

}  // namespace station
