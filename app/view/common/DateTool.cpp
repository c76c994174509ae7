#include "view/common/DateTool.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormat.h"

namespace {
constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
}  // namespace

std::string DateTool::formatDate(double seconds) { return foundation::formatDate(seconds, "yyyy/MM/dd"); }

std::string DateTool::formatDateToSecond(double seconds) {
  return foundation::formatDate(seconds, "yyyy-MM-dd HH:mm:ss");
}

std::string DateTool::formatDateToMin(double seconds) { return foundation::formatDate(seconds, "yyyy-MM-dd HH:mm"); }

std::string DateTool::formatDateMMDDHHMM(double seconds) { return foundation::formatDate(seconds, "MM-dd HH:mm"); }

std::string DateTool::formatNewsDate(int64_t seconds) {
  // A time that is no date at all is no age either: nothing, as every date of the screens.
  if (!foundation::isPlausibleDate(static_cast<double>(seconds))) return {};
  auto now = static_cast<int64_t>(foundation::now());
  // Compared as now − limit ≤ t so that no item time, however far off, overflows the sum.
  if (now - kMinute <= seconds) return "刚刚";
  if (now - kHour <= seconds) return std::to_string((now - seconds) / kMinute) + "分钟前";
  if (now - kDay <= seconds) return std::to_string((now - seconds) / kHour) + "小时前";
  return formatDateMMDDHHMM(static_cast<double>(seconds));
}
