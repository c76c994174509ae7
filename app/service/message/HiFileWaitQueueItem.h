#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// One queued media fetch of HiDownLoadManager.
class HiFileWaitQueueItem {
 public:
  using DownCompletion = std::function<void(const std::optional<std::string>& fileName)>;
  using ErrorBlock = std::function<void(const std::string& error)>;

  std::string requestURL;
  int64_t mediaType = 0;   // 2 picture, 3 voice (the messages' `msg_type`)
  std::string requestMID;  // the file key: the message id in decimal, or the MD5 of a notice's address
  DownCompletion downCompletion;
  ErrorBlock error;
};
