#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <cstdint>
#include <string>

// A finished recording handed to the submission editor: the joined MPEG-4 file, its thumbnail
// beside it, and the file's size in bytes as read after the export.
class VideoInfo : public BaseModel {
  TV_MODEL_FIELDS(VideoInfo)

  const model_mapping::Text& videoPath() const { return videoPath_; }
  void setVideoPath(model_mapping::Text v) { videoPath_ = std::move(v); }
  const model_mapping::Text& videoImagePath() const { return videoImagePath_; }
  void setVideoImagePath(model_mapping::Text v) { videoImagePath_ = std::move(v); }
  int64_t size() const { return size_; }
  void setSize(int64_t v) { size_ = v; }

 private:
  model_mapping::Text videoPath_, videoImagePath_;
  int64_t size_ = 0;
};
