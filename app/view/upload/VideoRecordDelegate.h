#pragma once

#include <memory>

class VideoInfo;

// Receives the recorder's result, on the main queue, after the recorder has left the screen.
class VideoRecordDelegate {
 public:
  virtual ~VideoRecordDelegate() = default;
  virtual void videoInfo(const std::shared_ptr<VideoInfo>& info) = 0;
};
