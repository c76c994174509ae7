#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "view/common/DateTool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

// The test programs run in Shanghai time: 1700000000 is 2023-11-15 06:13:20 there.

TEST(DateTool, FixedFormatsInDeviceTimeZone) {
  EXPECT_EQ(DateTool::formatDate(1700000000.75), "2023/11/15");
  EXPECT_EQ(DateTool::formatDateToSecond(1700000000.75), "2023-11-15 06:13:20");
  EXPECT_EQ(DateTool::formatDateToMin(1700000000), "2023-11-15 06:13");
  EXPECT_EQ(DateTool::formatDateMMDDHHMM(1700000000), "11-15 06:13");
  // UTC midnight is already 08:00 in Shanghai; one second before the local midnight stays the day before.
  EXPECT_EQ(DateTool::formatDateToSecond(0), "1970-01-01 08:00:00");
  EXPECT_EQ(DateTool::formatDateToSecond(1699977599), "2023-11-14 23:59:59");
}

TEST(DateTool, NewsAgeAtFixedVirtualTimes) {
  foundation::ManualClock clock(1700000000.9);  // cut to 1700000000
  foundation::RunLoop loop(clock);
  const int64_t now = 1700000000;
  struct Case {
    int64_t age;
    const char* text;
  };
  for (auto c : {Case{-100, "刚刚"}, Case{0, "刚刚"}, Case{60, "刚刚"}, Case{61, "1分钟前"}, Case{119, "1分钟前"},
                 Case{3600, "60分钟前"}, Case{3601, "1小时前"}, Case{86400, "24小时前"}, Case{86401, "11-14 06:13"}})
    EXPECT_EQ(DateTool::formatNewsDate(now - c.age), c.text) << c.age;

  // One item seen as time goes on.
  const int64_t item = now - 30;
  EXPECT_EQ(DateTool::formatNewsDate(item), "刚刚");
  loop.advance(31);
  EXPECT_EQ(DateTool::formatNewsDate(item), "1分钟前");
  loop.advance(3600 - 61);
  EXPECT_EQ(DateTool::formatNewsDate(item), "60分钟前");
  loop.advance(1);
  EXPECT_EQ(DateTool::formatNewsDate(item), "1小时前");
  loop.advance(86400 - 3601 + 1);
  EXPECT_EQ(DateTool::formatNewsDate(item), "11-15 06:12");

  // Item times that are no date show nothing, whatever their age would be; the ends of the range
  // still read as dates.
  for (int64_t t : {INT64_MAX, INT64_MIN, int64_t{-1}, int64_t{253402214400}, int64_t{1700000000000000}})
    EXPECT_EQ(DateTool::formatNewsDate(t), "") << t;
  EXPECT_EQ(DateTool::formatNewsDate(0), "01-01 08:00");
  EXPECT_EQ(DateTool::formatDateToMin(253402214399), "9999-12-31 07:59");
  for (double t : {-1.0, -6.9e15, 1e20, 253402214400.0, std::nan("")}) {
    EXPECT_EQ(DateTool::formatDateToSecond(t), "") << t;
    EXPECT_EQ(DateTool::formatDateMMDDHHMM(t), "") << t;
  }
}
