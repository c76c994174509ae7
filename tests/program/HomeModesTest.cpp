// What the program keeps in its home (settings, keychain, the chat store, manuscripts, pictures,
// the web engine's data, its log) is the reader's own: every file it makes there is 0600 and every
// folder 0700.
#include "points/PointsProgramFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

namespace home_modes_test {
namespace {

class HomeModes : public points_program::PointsProgramTest {};

// Every path under `root`, by walking it (symbolic links are listed, not followed).
std::set<std::string> everyPath(const std::string& root) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    out.insert(it->path().string());
  return out;
}

TEST_F(HomeModes, EveryFileTheProgramMakesInItsHomeIsTheReadersAlone) {
  // Paths the test put there (a signed-in installation) are not the program's making.
  const std::set<std::string> before = everyPath(home);
  ASSERT_EQ(run(std::string(program_support::kPastTheAdvert) +
                    // A chat message kept in the store, a manuscript kept, a page of the web engine.
                    "open ConversationCenterController {\"channel\":1}\n"
                    "waitfor #messageText 60\n"
                    "tap #messageText\n"
                    "type 你好\n"
                    "tap 发送\n"
                    "idle 60\n"
                    "back\n"
                    "idle 60\n"
                    "open ShotEditController {}\n"
                    "idle 60\n"
                    "tap 请输入标题\n"
                    "type 滨江步道的夜景\n"
                    "back\n"
                    "idle 60\n"
                    "open PrizeCenerController\n"
                    "idle 60\n"
                    "quit\n",
                program_support::Log::InHome),
            0)
      << output();
  size_t files = 0, folders = 0;
  std::string wrong;
  for (const std::string& path : everyPath(home)) {
    if (before.count(path)) continue;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    const unsigned mode = st.st_mode & 0777;
    if (S_ISDIR(st.st_mode)) {
      ++folders;
      if (mode != 0700) wrong += path + " folder " + std::to_string(mode) + "\n";
    } else if (S_ISREG(st.st_mode)) {
      ++files;
      if (mode != 0600) wrong += path + " file " + std::to_string(mode) + "\n";
    }
  }
  EXPECT_TRUE(wrong.empty()) << "modes (octal shown in decimal):\n" << wrong;
  // The walk saw what the run wrote: the log, the settings, the store.
  EXPECT_GT(files, 3u);
  EXPECT_GT(folders, 1u);
  bool logged = false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(home + "/Library/Logs", ec))
    logged = logged || entry.path().filename().string().starts_with("tvapp");
  EXPECT_TRUE(logged);
  // The home's own folders, made by the test's earlier installation, are the reader's alone too.
  for (const char* folder : {"/Library", "/Library/Preferences", "/Library/Caches", "/Documents", "/tmp"}) {
    struct stat st {};
    ASSERT_EQ(::stat((home + folder).c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

}  // namespace
}  // namespace home_modes_test
