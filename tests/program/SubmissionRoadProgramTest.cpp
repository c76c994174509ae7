// The reader's whole road in tvapp, as a person walks it in the shell on a station at a port of its
// own: the user centre's "我的随手拍" (the login first), the editor with a recorded video and a
// picture from the library, the upload over FTP and the post; the new row heads the list, its detail
// draws the picture and its video plays on the FFmpeg back end.
#include "program/RunTvapp.h"
#include "support/ProgramHome.h"
#include "support/TempDir.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Image.h"
#include "station/FtpServer.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace submission_road_program {
namespace {

// tvapp to its end; the road records a video and waits for uploads, so it is given longer than the
// shorter scripts of the other program tests. Its output goes to `outputFile`, its log to its home.
int runTvappFor(const std::vector<std::string>& args, const std::string& outputFile, int seconds) {
  return program_support::runTvapp(args, {}, outputFile, seconds, program_support::Log::InHome);
}

class SubmissionRoadProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    ASSERT_NE(station.port(), station::Station::kDefaultPort);
    ASSERT_TRUE(ftp.start(0)) << "the road needs vsftpd on this machine: " << ftp.startError();
    station.setFtpServer(ftp.root(), ftp.port());
    home = dir.file("home");
    // An installation that has run before: no welcome pages; nobody signed in.
    ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
    ASSERT_TRUE(testing_support::prepareHomeRunBefore(home));
  }

  std::vector<station::Request> requests(const std::string& action) const {
    std::vector<station::Request> out;
    for (const auto& r : station.requestLog())
      if (r.action == action) out.push_back(r);
    return out;
  }
  std::string output() const {
    std::string text;
    foundation::paths::readFile(dir.file("out.txt"), text);
    return text;
  }
  // What the shell printed after the echo of a script line, up to the next command.
  std::string shownAfter(const std::string& line) const { return program_support::shownAfter(output(), line); }

  testing_support::TempDir dir;
  station::Station station;
  station::FtpServer ftp;
  std::string home;
};

TEST_F(SubmissionRoadProgramTest, APostWithPictureAndVideoComesBackDrawnAndPlaying) {
  // The picture the reader picks: one colour, so the detail's picture row can be told by its pixels.
  const std::string photo = dir.file("photo.png");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(photo, ui::Image::filled(400, 300, 0x1E90FFFF)->pngData()));
  const std::string detailShot = dir.file("detail.png");
  const std::string title = "滨江步道的夜景很美";
  const std::vector<std::string> lines = {
      program_support::kPastTheAdvert, "tap uc_default_head", "tap 我的随手拍", "tap 请输入用户名/手机号",
      "type jiangxiaoyu", "tap 请输入密码", "type yu123456", "tap 立即登录", "dump list before", "tap 我要爆料",
      // The video: the recorder counts down and records (the seven seconds make the movie's
      // length), stops and hands the joined movie over once it is joined, and goes.
      "tap #attachment0", "tap video_capture_button", "wait 7", "tap video_capture_stop_button",
      "tap video_record_finish", "idle 60",
      // The picture, from the photo library; both files go up over FTP.
      "tap #attachment1", "tap 从相册中选择", "idle 60", "pick " + photo, "tap 上传附件", "idle 60", "tap 请输入标题",
      "type " + title, "tap #contentTextView", "type 今晚在滨江步道拍到的灯光和江面。", "tap 分类", "tap 城市随拍",
      "tap 提交", "dump list after", "tap " + title,
      // A dump lays the page out, so the picture row that shows at its bottom edge starts loading.
      // The video's clock is read once the movie has played to its end and its button offers to play
      // again (a reading on the way lasts a second, which a busy machine's timer may pass over). The
      // control bar fades out a moment after it comes, as the movie plays: a tap on the picture
      // brings it back (before it fades, the tap hides it and the fade's own turn brings it back).
      "dump detail", "screenshot " + detailShot, "tap #myshot_play", "tap #video_picture", "waitfor video_play 60",
      "dump playing", "quit"};
  std::string script;
  // Before each tap, dump and picture the screen settles (every reply in, every movie joined and
  // every upload sent, every transition over, at most a minute), as a person waits for a page to show
  // before touching it.
  for (const auto& line : lines)
    script +=
        (line.starts_with("tap ") || line.starts_with("dump ") || line.starts_with("screenshot ") ? "idle 60\n" : "") +
        line + "\n";
  const std::string scriptFile = dir.file("road.txt");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(scriptFile, script));
  ASSERT_EQ(runTvappFor({"--home", home, "--config-host", station.hostUrl("config"), "--maker-host",
                         station.hostUrl("maker"), "--store-lookup", station.hostUrl("store") + "lookup", "--media",
                         "ffmpeg", "--capture", "stand-in", "--script", scriptFile},
                        dir.file("out.txt"), 300),
            0)
      << output();
  EXPECT_EQ(output().find("tap: nothing on screen"), std::string::npos) << output();
  EXPECT_EQ(output().find("waitfor: nothing on screen"), std::string::npos) << output();

  // The post names the two files, each uploaded and reported finished.
  const auto posts = requests("api/article/post/");
  ASSERT_EQ(posts.size(), 1u) << output();
  const Json files = posts[0].params.value("files", Json::array());
  ASSERT_EQ(files.size(), 2u) << posts[0].params.dump();
  std::string picturePath, videoPath;
  for (const auto& file : files) {
    const std::string path = file.value("filepath", "");
    (file.value("filetype", "") == "1" ? picturePath : videoPath) = path;
    bool reported = false;
    for (const auto& r : requests("api/upload/complete"))
      reported = reported || "/" + r.params.value("filepath", "") == path;
    EXPECT_TRUE(reported) << path;
  }
  ASSERT_FALSE(picturePath.empty());
  ASSERT_FALSE(videoPath.empty());
  EXPECT_EQ(posts[0].params.value("article_title", ""), title);

  // The list comes back with the new row on top.
  EXPECT_EQ(shownAfter("dump list before").find(title), std::string::npos);
  const std::string after = shownAfter("dump list after");
  const std::regex firstRow("MyShotTableViewCell \\{0, 0, [^\\n]*\\n(?:[^\\n]*\\n){0,3}[^\\n]*\"" + title + "\"");
  EXPECT_TRUE(std::regex_search(after, firstRow)) << after;

  // The detail of the new row asks for its video's address; the picture and the video are fetched
  // from the pai host where the FTP server keeps them, the video by the FFmpeg back end.
  const auto details = requests("api/article/get/");
  ASSERT_FALSE(details.empty());
  EXPECT_EQ(details.back().params.value("article_id", ""), "1");
  const auto addresses = requests("api/video/url");
  ASSERT_FALSE(addresses.empty());
  EXPECT_EQ(addresses.back().params.value("filepath", ""), videoPath);
  EXPECT_FALSE(requests(picturePath.substr(1)).empty()) << "the picture is fetched from " << picturePath;
  const auto videoFetches = requests(videoPath.substr(1));
  ASSERT_FALSE(videoFetches.empty()) << "the video is fetched from " << videoPath;
  EXPECT_NE(videoFetches.back().header("User-Agent").value_or("").find("Lavf"), std::string::npos);

  // The picture row shows the picked picture.
  auto shot = ui::Image::withContentsOfFile(detailShot);
  ASSERT_TRUE(shot) << output();
  const auto& rgba = shot->rgba();
  const int width = shot->pixelWidth(), scale = width / 375;
  size_t matching = 0, looked = 0;
  for (int y = 460 * scale; y < 640 * scale; y += 4)
    for (int x = 40 * scale; x < 335 * scale; x += 4) {
      const size_t p = (static_cast<size_t>(y) * width + x) * 4;
      ++looked;
      if (std::abs(rgba[p] - 0x1E) < 16 && std::abs(rgba[p + 1] - 0x90) < 16 && std::abs(rgba[p + 2] - 0xFF) < 16)
        ++matching;
    }
  EXPECT_GT(matching, looked * 9 / 10) << matching << " of " << looked << "\n" << shownAfter("dump detail");

  // The video screen plays: its clock has moved on from 00:00 and knows the length.
  const std::string playing = shownAfter("dump playing");
  EXPECT_NE(playing.find("<MyShotDetailVideoController>"), std::string::npos) << playing;
  std::smatch clock;
  ASSERT_TRUE(std::regex_search(playing, clock, std::regex("\"00:0([0-9])\"[^\\n]*\\n[^\\n]*\"00:0([0-9])\"")))
      << playing;
  EXPECT_GE(std::stoi(clock[1]), 1) << playing;
  EXPECT_GE(std::stoi(clock[2]), 2) << playing;
}

}  // namespace
}  // namespace submission_road_program
