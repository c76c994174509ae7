#pragma once

#include "service/ftp/StoreRecord.h"

#include "platform/store/EntityDescription.h"

#include <vector>

class UploadFileStoreModel;

// One submission being composed, stored so that its attachments' uploads survive a restart.
class ActivitesStoreModel : public StoreRecord {
 public:
  static const store::EntityDescription& entity();

  // Status. A post sent and not yet answered has a state of its own, so one whose answer never
  // came (the program ended first) is told apart from one posted; rows stored before it existed
  // hold 2 for both, and read as posted.
  static constexpr int32_t kComposing = 1;
  static constexpr int32_t kPosted = 2;
  static constexpr int32_t kActivityFailed = 3;
  static constexpr int32_t kActivitySent = 4;
  static constexpr int32_t kPostUnanswered = 5;

  using StoreRecord::StoreRecord;

  int64_t categoryId() const { return integer("categoryId"); }
  std::optional<std::string> categoryName() const { return text("categoryName"); }
  std::optional<std::string> content() const { return text("content"); }
  bool isBackSend() const { return integer("isBackSend") != 0; }
  int32_t status() const { return static_cast<int32_t>(integer("status")); }
  int64_t time() const { return integer("time"); }
  std::optional<std::string> title() const { return text("title"); }
  std::optional<std::string> userId() const { return text("userId"); }

  // The chosen category as a JSON object of the channel's fields (channel_id, name, rule); none
  // for a manuscript stored before it was kept, which has at most categoryId and categoryName.
  std::optional<std::string> category() const { return text("category"); }

  void setCategoryId(int64_t v) { setInteger("categoryId", v); }
  void setCategoryName(const std::optional<std::string>& v) { setText("categoryName", v); }
  void setCategory(const std::optional<std::string>& v) { setText("category", v); }
  void setContent(const std::optional<std::string>& v) { setText("content", v); }
  void setIsBackSend(bool v) { setInteger("isBackSend", v ? 1 : 0); }
  void setStatus(int32_t v) { setInteger("status", v); }
  void setTime(int64_t v) { setInteger("time", v); }
  void setTitle(const std::optional<std::string>& v) { setText("title", v); }
  void setUserId(const std::optional<std::string>& v) { setText("userId", v); }

  // The manuscript's files (the task records that name it), in the order they were made.
  std::vector<UploadFileStoreModel> relationship() const;
};
