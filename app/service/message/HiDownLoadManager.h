#pragma once

#include "platform/foundation/WeakRef.h"
#include "platform/net/HttpClient.h"
#include "service/message/HiFileWaitQueueItem.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class ChatRecords;
class HiLocalFilePathManager;

// The messaging screens' media fetch queue: one first-in, first-out queue for the application, one GET
// at a time (absolute address, unsigned, raw bytes; a status outside 200–299 fails). A picture is
// stored as it came under "<key>_pic.jpg", a voice clip converted to WAV under "<key>_audio.amf",
// both written atomically under Documents. Each request answers once: the completion with the
// file's name, or the error block. The next fetch starts from the main run loop after the
// completion has returned. Main thread only.
class HiDownLoadManager {
 public:
  static HiDownLoadManager& sharedInstance();

  // Queues a fetch of `url` for media type `type` (2 picture, 3 voice) and file key `flag`.
  void downloadByUrl(const std::string& url, int64_t type, const std::string& flag,
                     HiFileWaitQueueItem::DownCompletion completion, HiFileWaitQueueItem::ErrorBlock error);
  // A new message id, by the rule of the chat's own ids.
  int64_t useTimeStampAsId();

  // Whether a fetch for the file key `flag` is queued or running in this run: a record an earlier
  // run left being fetched lost its fetch with that run.
  bool isFetching(const std::string& flag) const;

  bool isFree() const { return isFree_; }
  size_t waitQueueCount() const { return waitQueue_.size(); }

  void prepareDownLoad();
  void startDownQueue();

 private:
  friend class RunningServices;
  // The folders the fetched media are stored in, and the run's records whose ids it hands out.
  HiDownLoadManager(HiLocalFilePathManager& paths, ChatRecords& records) : paths_(paths), records_(records) {}
  void finishHead(bool succeeded, const net::HttpResult& result);

  HiLocalFilePathManager& paths_;
  ChatRecords& records_;
  net::HttpClient& manager_ = net::HttpClient::shared();
  std::deque<std::shared_ptr<HiFileWaitQueueItem>> waitQueue_;
  bool isFree_ = true;
  net::RequestHandle running_;
  // Expires when the manager ends, so a turn it had asked for does nothing.
  foundation::AliveToken<HiDownLoadManager> alive_{this};
};
