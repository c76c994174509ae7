#pragma once

#include "lib/DataCenter/BaseModel.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The user's own submissions as the submissions service reads them back: one page of the list,
// one row, one submission in full with its files, and the per-state counts.

// One page of "api/article/lists/"; `list` holds the rows as received.
class ShotListModel : public BaseModel {
  TV_MODEL_FIELDS(ShotListModel)

 public:
  Json list;
  int64_t total = 0, size = 0, nowpage = 0, pages = 0;
};

class ShotListDetailModel : public BaseModel {
  TV_MODEL_FIELDS(ShotListDetailModel)

 public:
  model_mapping::Text article_id, channel_id, article_title, article_status, article_workflow, article_addtime,
      article_updatetime, article_thumb, user_id, article_img_num, article_video_num, article_status_name;
};

class ShotFilesDetailModel : public BaseModel {
  TV_MODEL_FIELDS(ShotFilesDetailModel)

 public:
  model_mapping::Text filepath, status, filetype, description, filesize, fileurl, imgurl;
};

class ShotDetailModel : public BaseModel {
  TV_MODEL_FIELDS(ShotDetailModel)

 public:
  model_mapping::Text article_id, channel_id, cms_content_id, article_title, article_status, article_workflow,
      article_addtime, article_updatetime, article_thumb, user_id, article_pub_ip, article_img_num, article_video_num,
      article_content, article_version, article_locktime, article_lockuser, article_author_num, real_name, channel_name,
      article_status_name, operating_user_id, operating_real_name, operating_message;
  Json authors, files;
};

// A typed file record of the same service; no screen builds one yet.
class RemoteFileInfo : public BaseModel {
  TV_MODEL_FIELDS(RemoteFileInfo)

 public:
  int32_t fileid = 0, filetype = 0;
  int64_t filesize = 0;
  model_mapping::Text description, imgurl, filepath;
};

// One entry of "api/article/user_count"; the service's key `id` lands in `article_user_count_id`.
class ShotArticleCountModel : public BaseModel {
  TV_MODEL_FIELDS(ShotArticleCountModel)

 public:
  int32_t article_user_count_id = 0;
  model_mapping::Text name;
  int32_t num = 0;
};

namespace shot_records {

inline constexpr const char* kListAction = "api/article/lists/";
inline constexpr const char* kCountAction = "api/article/user_count";
inline constexpr const char* kDetailAction = "api/article/get/";
inline constexpr const char* kVideoUrlAction = "api/video/url";
inline constexpr const char* kPageSize = "15";
inline constexpr const char* kAllStates = "-1";
inline constexpr const char* kUnderReview = "审核中";
inline constexpr const char* kAdopted = "已采用";
inline constexpr const char* kPictureKind = "1";
inline constexpr const char* kVideoKind = "2";

struct ReviewState {
  int32_t type;  // the review badge's type: 1, 2, 3
  const char* text;
  ui::Color color;
};
// The state of a code "6", "7" or "8"; none for any other.
std::optional<ReviewState> reviewState(const std::optional<std::string>& code);
// Only the exact text "0" (or nothing) means none of that kind.
bool hasMedia(const std::optional<std::string>& count);
// "MM月dd日  HH:mm" in the device's time zone; empty when the time is not a number.
std::string submissionTime(const std::optional<std::string>& seconds);
// The files of a detail, in order; elements that are not objects are skipped.
std::vector<std::shared_ptr<ShotFilesDetailModel>> filesOf(const ShotDetailModel& detail);
// The rows of a page; elements that are not objects are skipped.
std::vector<std::shared_ptr<ShotListDetailModel>> rowsOf(const ShotListModel& page);
// The height a text needs in the system font of that size within that width, to the next point.
double textHeight(const std::string& text, double fontSize, double width);
std::string text(const std::optional<std::string>& value);

}  // namespace shot_records
