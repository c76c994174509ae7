// The submissions' upload actions on the pai host: the completion notice of an FTP upload, the
// activity made of a stored manuscript, and the uploaded files served back over HTTP.
#include "station/Station.h"
#include "station/VideoCover.h"

#include "platform/foundation/Json.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace station {

namespace {

// The file under the FTP root that a client-given relative path names; none when the path is
// empty, absolute or climbs out of the root.
std::optional<std::filesystem::path> fileUnderRoot(const std::string& root, const std::string& relative) {
  if (root.empty() || relative.empty() || relative.front() == '/') return std::nullopt;
  std::filesystem::path path(relative);
  for (const auto& part : path)
    if (part == ".." || part == ".") return std::nullopt;
  return std::filesystem::path(root) / path;
}

bool isVideoFile(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".mp4" || extension == ".mov" || extension == ".m4v" || extension == ".3gp";
}

// The upload routes on the FTP server's files.
struct UploadRoutes {
  Station& station;

  // Idempotent: the file either is on the FTP server or is not.
  Reply complete(const Request& r) {
    const std::string relative =
        r.params.is_object() && r.params.contains("filepath") && r.params["filepath"].is_string()
            ? r.params["filepath"].get<std::string>()
            : std::string();
    auto file = fileUnderRoot(station.ftpRoot(), relative);
    std::error_code ec;
    if (!file || !std::filesystem::is_regular_file(*file, ec)) return Reply::failure(1, "文件不存在");
    // A video's cover is its first picture, made once the file is all there; a file without one
    // keeps the stock cover.
    if (isVideoFile(*file) && !std::filesystem::exists(videoCoverPath(file->string()), ec))
      makeVideoCover(file->string());
    return Reply::ok(Json::object());
  }

  Reply createActivity(const Request&) { return Reply::ok(Json::object()); }

  // A file the FTP server holds.
  Reply upload(const Request& r) {
    std::string relative = r.action;
    if (auto q = relative.find('?'); q != std::string::npos) relative.resize(q);
    auto file = fileUnderRoot(station.ftpRoot(), relative);
    std::error_code ec;
    if (!file || !std::filesystem::is_regular_file(*file, ec)) {
      Reply missing = Reply::failure(404, "文件不存在");
      missing.status = 404;
      return missing;
    }
    std::ifstream in(*file, std::ios::binary);
    Reply reply;
    reply.raw = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    reply.contentType = "application/octet-stream";
    return reply;
  }
};

}  // namespace

std::optional<std::string> Station::uploadedVideoCover(const std::string& filepath) const {
  std::string relative = filepath;
  if (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  auto file = fileUnderRoot(ftpRoot(), relative);
  std::error_code ec;
  if (!file || !std::filesystem::is_regular_file(videoCoverPath(file->string()), ec)) return std::nullopt;
  return relative + ".jpg";
}

void Station::setFtpServer(std::string root, int port) {
  std::lock_guard lock(mutex_);
  ftpRoot_ = std::move(root);
  ftpPort_ = port;
}

int Station::ftpPort() const {
  std::lock_guard lock(mutex_);
  return ftpPort_;
}

std::string Station::ftpRoot() const {
  std::lock_guard lock(mutex_);
  return ftpRoot_;
}

void Station::installUploadRoutes() {
  auto routes = std::make_shared<UploadRoutes>(*this);
  addRoutes({
      {"pai", "api/upload/complete", on(routes, &UploadRoutes::complete)},
      {"pai", "api/activity/create", on(routes, &UploadRoutes::createActivity)},
      {"pai", "uploads/*", on(routes, &UploadRoutes::upload), Signing::None},
  });
}

}  // namespace station
