#pragma once

#include "service/ftp/ActivitesStoreModel.h"
#include "service/ftp/StoreRecord.h"

#include "platform/store/EntityDescription.h"

// One attachment file and the state of its FTP upload. Status: 1 waiting, 2 uploading, 3 paused,
// 4 done, 5 failed. The manuscript it belongs to is kept as that manuscript's object id.
class UploadFileStoreModel : public StoreRecord {
 public:
  static const store::EntityDescription& entity();

  using StoreRecord::StoreRecord;

  std::optional<std::string> taskId() const { return text("taskId"); }
  std::optional<std::string> fileName() const { return text("fileName"); }
  std::optional<std::string> filePath() const { return text("filePath"); }
  int32_t fileType() const { return static_cast<int32_t>(integer("fileType")); }
  int64_t fileSize() const { return integer("fileSize"); }
  int32_t status() const { return static_cast<int32_t>(integer("status")); }
  float percent() const { return static_cast<float>(real("percent")); }
  std::optional<std::string> remoteFilePath() const { return text("remoteFilePath"); }
  int64_t time() const { return integer("time"); }
  std::optional<std::string> userId() const { return text("userId"); }

  void setTaskId(const std::optional<std::string>& v) { setText("taskId", v); }
  void setFileName(const std::optional<std::string>& v) { setText("fileName", v); }
  void setFilePath(const std::optional<std::string>& v) { setText("filePath", v); }
  void setFileType(int32_t v) { setInteger("fileType", v); }
  void setFileSize(int64_t v) { setInteger("fileSize", v); }
  void setStatus(int32_t v) { setInteger("status", v); }
  void setPercent(float v) { setReal("percent", v); }
  void setRemoteFilePath(const std::optional<std::string>& v) { setText("remoteFilePath", v); }
  void setTime(int64_t v) { setInteger("time", v); }
  void setUserId(const std::optional<std::string>& v) { setText("userId", v); }

  // The manuscript; empty for a record made for a task the service did not know.
  ActivitesStoreModel relationship() const;
  void setRelationship(const ActivitesStoreModel& manuscript);
};
