/*
 * Turns the raw texts of submission records into what the screens show: a badge for a state code,
 * a formatted time, typed models for files and rows, and the height of a text. The functions keep
 * no state between calls, and an absent or unreadable time gives an empty text instead of an
 * error.
 */
#include "view/upload/ShotRecords.h"

#include "platform/foundation/DateFormat.h"
#include "platform/ui/Font.h"

#include <cmath>
#include <cstdlib>

namespace shot_records {

std::optional<ReviewState> reviewState(const std::optional<std::string>& code) {
  if (code == "6") return ReviewState{1, "审核中", ui::Color::rgb255(0, 161, 221)};
  if (code == "7") return ReviewState{2, "已采用", ui::Color::rgb255(0, 182, 91)};
  if (code == "8") return ReviewState{3, "未采用", ui::Color::rgb255(227, 0, 0)};
  return std::nullopt;
}

bool hasMedia(const std::optional<std::string>& count) { return count.value_or(std::string()) != "0"; }

std::string submissionTime(const std::optional<std::string>& seconds) {
  if (!seconds || seconds->empty()) return {};
  char* end = nullptr;
  const double value = std::strtod(seconds->c_str(), &end);
  // strtod stops at the first character it cannot use, so "12ab" counts as 12. Text with no
  // leading number, and "nan" or "inf", end here.
  if (end == seconds->c_str() || !std::isfinite(value)) return {};
  return foundation::formatDate(value, "MM月dd日  HH:mm");
}

std::vector<std::shared_ptr<ShotFilesDetailModel>> filesOf(const ShotDetailModel& detail) {
  return modelsFromArray<ShotFilesDetailModel>(detail.files);
}

std::vector<std::shared_ptr<ShotListDetailModel>> rowsOf(const ShotListModel& page) {
  return modelsFromArray<ShotListDetailModel>(page.list);
}

double textHeight(const std::string& text, double fontSize, double width) {
  constexpr double kMaxHeight = 10000;
  const ui::Size size = ui::TextMeasurer::boundingSize(text, ui::Font::systemFont(fontSize), width, kMaxHeight);
  return std::ceil(static_cast<float>(size.height));
}

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

}  // namespace shot_records
