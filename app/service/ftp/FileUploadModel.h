#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One attachment in memory, as the submission editor, its attachment cells and the upload service
// pass it between them; never stored itself (its task record is).
class FileUploadModel {
 public:
  std::optional<std::string> fileName;
  std::optional<std::string> filePath;  // relative to the media folder
  int32_t fileType = 0;                 // 1 picture, 2 video
  int64_t fileSize = 0;
  std::optional<std::string> taskId;
  std::optional<std::string> remoteFilePath;
  float percent = 0;
  int32_t status = 0;  // as the task record's status
  int32_t tag = 0;     // position in the editor's list when added (0 for the video)
  std::optional<std::string> videoUrl;
};

using FileUploadModelRef = std::shared_ptr<FileUploadModel>;
