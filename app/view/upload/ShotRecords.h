#pragma once

#include "lib/DataCenter/models/upload/ShotRecordModels.h"

#include "platform/ui/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the submission screens make of the user's own submissions: the service's actions, the
// review badge of a state, and the texts and heights of a row.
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
