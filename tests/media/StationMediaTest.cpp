/*
 * Asks the station over HTTP for its files, playlists and segments and checks the answers without
 * a player. The station reads the manual clock, so advancing the loop moves the live playlists on
 * without real waiting. Addresses it cannot serve must all give 404.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "station/Station.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <string>

namespace station_media_test {

class StationMediaTest : public ::testing::Test {
 protected:
  foundation::ManualClock clock{1.8e9};
  foundation::RunLoop loop{clock};  // the station reads the process's clock
  station::Station station;

  void SetUp() override { ASSERT_TRUE(station.start(0)); }

  // The result is empty when no answer came at all, so tests check it before reading the status.
  httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
    httplib::Client client("127.0.0.1", station.port());
    return client.Get("/mob/media/" + path, headers);
  }

  // Gives -1 when the playlist has no such tag.
  static int64_t mediaSequence(const std::string& playlist) {
    std::smatch m;
    if (!std::regex_search(playlist, m, std::regex("#EXT-X-MEDIA-SEQUENCE:(\\d+)"))) return -1;
    return std::stoll(m[1]);
  }
};

TEST_F(StationMediaTest, FilesAnswerByteRanges) {
  auto whole = get("pattern.mp4");
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->status, 200);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
  auto part = get("pattern.mp4", {{"Range", "bytes=100-199"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  // Both ends of a byte range are included: 100-199 is 100 bytes.
  EXPECT_EQ(part->body, whole->body.substr(100, 100));
}

TEST_F(StationMediaTest, LivePlaylistsAdvanceWithTheClockAndNeverEnd) {
  for (std::string kind : {"video", "radio"}) {
    auto first = get("live/" + kind + ".m3u8");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    EXPECT_EQ(first->body.find("#EXT-X-ENDLIST"), std::string::npos);
    loop.advance(4);
    auto later = get("live/" + kind + ".m3u8");
    // Segments last 2 s, so 4 s move the window on by two.
    EXPECT_EQ(mediaSequence(later->body), mediaSequence(first->body) + 2) << kind;
    auto segment = get("seg/" + kind + "/" + std::to_string(mediaSequence(later->body)) + ".ts");
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->status, 200);
    // Each packet of an MPEG transport stream starts with the sync byte 0x47.
    EXPECT_EQ(segment->body[0], 0x47);
  }
}

TEST_F(StationMediaTest, ReplayWindowIsAnEndedPlaylistAndBadInputIsRefused) {
  auto replay = get("live/video.m3u8?wsStreamTimeABS=20260101120000&wsStreamTimeABSEnd=20260101121000");
  ASSERT_TRUE(replay);
  ASSERT_EQ(replay->status, 200);
  EXPECT_NE(replay->body.find("#EXT-X-ENDLIST"), std::string::npos);
  // Six lines are not segment entries; each segment takes two, and 600 s in 2 s pieces make 300.
  EXPECT_EQ(std::count(replay->body.begin(), replay->body.end(), '\n') - 6, 2 * 300);  // 300 segments of 2 s

  // Malformed, reversed or half-given windows, unknown names, paths leading outside, and segment
  // numbers that are negative or too large.
  const char* refused[] = {
      "live/video.m3u8?wsStreamTimeABS=2026&wsStreamTimeABSEnd=20260101121000",
      "live/video.m3u8?wsStreamTimeABS=20260101121000&wsStreamTimeABSEnd=20260101120000",
      "live/video.m3u8?wsStreamTimeABS=20260101120000",
      "nothing.mp4",
      "..%2F..%2FCMakeCache.txt",
      ".hidden",
      "seg/video/-1.ts",
      "seg/tv/1.ts",
      "seg/video/99999999999999999999.ts",
  };
  for (const char* path : refused) {
    auto r = get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
  }
}

}  // namespace station_media_test
