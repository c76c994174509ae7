// The submissions' editor actions on the pai host: the limits, the channels and the post, which
// takes only files that were uploaded and reported finished.
#include "station/Station.h"

#include "platform/foundation/Json.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

namespace station {

namespace {

// Status of a new submission: waiting for review ("审核中").
constexpr const char* kReviewStatus = "6";

// The editor's limits; the log server named is this station's analytics server.
Json submissionLimits(const std::string& logHost, int logPort) {
  return {{"article_title_minlen", 5},     {"article_title_maxlen", 30},
          {"article_content_minlen", 1},   {"article_content_maxlen", 5000},
          {"article_img_num", 3},          {"article_img_filesize", 10240},
          {"article_video_num", 1},        {"article_video_filesize", 102400},
          {"article_video_time", 120},     {"artielc_author_num", 1},
          {"file_description_minlen", 0},  {"file_description_maxlen", 200},
          {"article_lock_interval", 60},   {"upload_img_ext", "jpg,jpeg,png"},
          {"upload_video_ext", "mp4,mov"}, {"msg_repasswd", "请重新设置密码"},
          {"log_server", logHost},         {"log_port", std::to_string(logPort)}};
}

Json submissionChannels() {
  auto channel = [](const char* id, const char* name, const char* category, const char* sort, const char* rule) {
    return Json{{"channel_id", id}, {"name", name},  {"norvi_category_id", category},
                {"quantity", "0"},  {"status", "1"}, {"sort", sort},
                {"workflow", "1"},  {"rule", rule}};
  };
  return Json::array(
      {channel("1", "新闻爆料", "101", "1",
               "1. 爆料须为本人亲历或亲见的真实事件。\n2. 请写明时间、地点和经过。\n"
               "3. 采用的爆料将有积分奖励。"),
       channel("2", "城市随拍", "102", "2",
               "1. 照片和视频须为本人拍摄。\n2. 请勿上传涉及他人隐私的内容。\n3. 优秀作品将在节目中展示。"),
       channel("3", "民生求助", "103", "3",
               "1. 请写明求助事项和联系方式。\n2. 记者将在三个工作日内联系。\n3. 请勿重复提交。")});
}

// The remote path a post names: after its one leading "/", without climbing out.
std::optional<std::string> postedPath(const Json& file) {
  if (!file.is_object() || !file.contains("filepath") || !file["filepath"].is_string()) return std::nullopt;
  std::string path = file["filepath"].get<std::string>();
  if (path.empty() || path.front() != '/') return std::nullopt;
  path.erase(0, 1);
  if (path.empty() || path.front() == '/') return std::nullopt;
  for (const auto& part : std::filesystem::path(path))
    if (part == ".." || part == ".") return std::nullopt;
  return path;
}

// The files whose completion was reported and accepted; a post may name only these. Kept across
// restarts with the files themselves, so an upload finished before a restart can still be posted.
struct ReportedUploads {
  std::mutex mutex;
  std::set<std::string> paths;
  bool restored = false;
};

// The submission routes' state: the reported files, and the handlers.
struct SubmissionRoutes {
  Station& station;
  std::string host;  // the address the station listens on, handed out for the log server
  Handler complete;  // the upload routes' completion notice, which this one records
  ReportedUploads reported;

  Reply config(const Request&) {
    const int logPort = station.logServerPort();
    return Reply::ok(submissionLimits(host, logPort));
  }
  Reply channels(const Request&) { return Reply::ok(submissionChannels()); }

  // Records a reported file (`add`) and answers whether `path` was reported.
  bool isReported(const std::string* add, const std::string& path) {
    std::lock_guard lock(reported.mutex);
    if (!reported.restored) {
      reported.restored = true;
      if (auto kept = station.keptState("reported_uploads"); kept && kept->is_array())
        for (const auto& p : *kept)
          if (p.is_string()) reported.paths.insert(p.get<std::string>());
    }
    if (add && reported.paths.insert(*add).second) station.keepState("reported_uploads", reported.paths);
    return reported.paths.count(path) > 0;
  }
  Reply uploadComplete(const Request& r) {
    Reply reply = complete ? complete(r) : Reply::failure(1, "文件不存在");
    if (reply.body.value("code", -1) == 0 && r.params.contains("filepath") && r.params["filepath"].is_string()) {
      const std::string path = r.params["filepath"].get<std::string>();
      isReported(&path, path);
    }
    return reply;
  }

  Reply post(const Request& r) {
    const Json& files = r.params.contains("files") ? r.params["files"] : Json();
    if (!files.is_null() && !files.is_array()) return Reply::failure(1, "附件不存在");
    Json stored = Json::array();
    for (const auto& file : files.is_array() ? files : Json::array()) {
      auto path = postedPath(file);
      const bool known = path && isReported(nullptr, *path);
      std::error_code ec;
      if (!known || station.ftpRoot().empty() ||
          !std::filesystem::is_regular_file(std::filesystem::path(station.ftpRoot()) / *path, ec))
        return Reply::failure(1, "附件不存在");
      stored.push_back(file);
    }
    auto text = [&](const char* key) {
      return r.params.contains(key) && r.params[key].is_string() ? r.params[key].get<std::string>() : std::string();
    };
    const std::string title = text("article_title"), content = text("article_content"), channel = text("channel_id");
    const int64_t now = station.nowTime();
    return station.withSignedInUser(r.params, [&](Json& user) {
      Json& submissions = user["submissions"];
      if (!submissions.is_array()) submissions = Json::array();
      const std::string id = std::to_string(submissions.size() + 1);
      submissions.push_back({{"article_id", id},
                             {"article_title", htmlEscaped(title)},
                             {"article_content", htmlEscaped(content)},
                             {"channel_id", channel},
                             {"status", kReviewStatus},
                             {"create_time", now},
                             {"files", stored}});
      return Reply::ok(Json{{"article_id", id}});
    });
  }
};

}  // namespace

void Station::installSubmissionRoutes() {
  auto routes = std::make_shared<SubmissionRoutes>(*this, options_.host, existingAction("pai", "api/upload/complete"));
  addRoutes({
      {"pai", "api/common/config", on(routes, &SubmissionRoutes::config)},
      {"pai", "api/article/channels/", on(routes, &SubmissionRoutes::channels)},
      {"pai", "api/upload/complete", on(routes, &SubmissionRoutes::uploadComplete)},
      {"pai", "api/article/post/", on(routes, &SubmissionRoutes::post)},
  });
}

}  // namespace station
