#include "service/message/HiDownLoadManager.h"

#include "lib/amr/AmrWaveConvert.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "service/message/ChatRecords.h"
#include "service/message/HiLocalFilePathManager.h"

#include <algorithm>
#include <utility>

namespace hi_download_detail {

constexpr int64_t kPicture = 2;
constexpr int64_t kVoice = 3;

// The key names a file directly inside Documents: it must not lead anywhere else.
bool isPlainKey(const std::string& key) {
  return key.find('/') == std::string::npos && key.find('\0') == std::string::npos && key != "." && key != "..";
}

// What a fetched medium becomes on disk: the file's name (none for an unknown type, nothing
// written), or why it could not be stored.
struct Stored {
  std::optional<std::string> fileName;
  std::string failure;
};

Stored storeMedium(HiLocalFilePathManager& paths, const HiFileWaitQueueItem& item, const std::string& bytes) {
  if (item.mediaType != kPicture && item.mediaType != kVoice) return {};
  if (!isPlainKey(item.requestMID)) return {std::nullopt, "unusable file key \"" + item.requestMID + "\""};
  std::string name = item.mediaType == kPicture ? paths.hiMessageImgFilePath(item.requestMID)
                                                : paths.hiMessageAudioFilePath(item.requestMID);
  std::optional<std::string> content = bytes;
  if (item.mediaType == kVoice) {
    // A record must never point at a file that is not there: a clip the converter cannot take
    // fails the fetch instead.
    content = amrDataToWave(bytes);
    if (!content) return {std::nullopt, "the voice clip of " + item.requestURL + " is not AMR audio"};
  }
  foundation::paths::createDirectories(paths.getDocumentsPath());
  if (!foundation::paths::writeFileAtomically(paths.getFullPath(name), *content))
    return {std::nullopt, "could not write " + name};
  return {name, {}};
}

}  // namespace hi_download_detail

int64_t HiDownLoadManager::useTimeStampAsId() { return records_.newMessageId(); }

void HiDownLoadManager::downloadByUrl(const std::string& url, int64_t type, const std::string& flag,
                                      HiFileWaitQueueItem::DownCompletion completion,
                                      HiFileWaitQueueItem::ErrorBlock error) {
  MAIN_THREAD_ONLY();
  auto item = std::make_shared<HiFileWaitQueueItem>();
  item->requestURL = url;
  item->mediaType = type;
  item->requestMID = flag;
  item->downCompletion = std::move(completion);
  item->error = std::move(error);
  waitQueue_.push_back(std::move(item));
  if (isFree_) prepareDownLoad();
}

bool HiDownLoadManager::isFetching(const std::string& flag) const {
  return std::any_of(waitQueue_.begin(), waitQueue_.end(),
                     [&flag](const auto& item) { return item->requestMID == flag; });
}

void HiDownLoadManager::prepareDownLoad() {
  MAIN_THREAD_ONLY();
  if (!waitQueue_.empty() && isFree_) startDownQueue();
}

void HiDownLoadManager::startDownQueue() {
  MAIN_THREAD_ONLY();
  if (waitQueue_.empty()) return;
  isFree_ = false;
  net::HttpRequest request;
  request.url = waitQueue_.front()->requestURL;
  request.method = "GET";
  request.statusRule = net::StatusRule::Only2xx;
  running_ =
      manager_.send(std::move(request), [this](const net::HttpResult& result) { finishHead(result.ok, result); });
}

void HiDownLoadManager::finishHead(bool succeeded, const net::HttpResult& result) {
  auto item = waitQueue_.front();
  waitQueue_.pop_front();
  if (succeeded) {
    hi_download_detail::Stored stored = hi_download_detail::storeMedium(paths_, *item, result.response.body);
    if (stored.failure.empty()) {
      if (item->downCompletion) item->downCompletion(stored.fileName);
    } else {
      foundation::log::error("HiDownLoadManager: " + stored.failure);
      if (item->error) item->error(stored.failure);
    }
  } else {
    foundation::log::info("HiDownLoadManager: fetching " + item->requestURL + " failed: " + result.error);
    if (item->error) item->error(result.error);
  }
  isFree_ = true;
  // The next download starts at a later turn, when the manager may have ended with its application.
  foundation::RunLoop::main().post([alive = alive_.ref()] {
    if (auto* self = alive.get()) self->prepareDownLoad();
  });
}
