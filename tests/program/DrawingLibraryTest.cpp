// The drawing stack (cairo, pango) is a library the program loads on its first screen picture: a
// start does not load it, and a `screenshot` still writes the picture.
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace drawing_library_test {

// Runs tvapp with the arguments and extra environment to its end; what it prints goes to `outputFile`.
int runTvapp(std::vector<std::string> args, std::vector<std::string> environment, const std::string& outputFile) {
  const std::string program = testing_support::binaryDir() + "/app/tvapp";
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readText(const std::string& path) {
  std::string text;
  foundation::paths::readFile(path, text);
  return text;
}

TEST(DrawingLibraryTest, TheProgramStartsWithoutTheDrawingStack) {
  testing_support::TempDir dir;
  // The dynamic loader lists what the program loads at start, and runs nothing of it.
  ASSERT_EQ(runTvapp({"--help"}, {"LD_TRACE_LOADED_OBJECTS=1"}, dir.file("libraries.txt")), 0);
  const std::string libraries = readText(dir.file("libraries.txt"));
  EXPECT_NE(libraries.find("libcurl"), std::string::npos) << libraries;
  for (const char* drawing : {"libcairo", "libpango", "libtvapp_render"})
    EXPECT_EQ(libraries.find(drawing), std::string::npos) << drawing << " in\n" << libraries;
}

TEST(DrawingLibraryTest, AScreenshotLoadsTheDrawingLibraryAndWritesThePicture) {
  testing_support::TempDir dir;
  station::Station station;
  station.setLogSink([](const std::string&) {});
  ASSERT_TRUE(station.start(0));
  const std::string picture = dir.file("screen.png");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("script.txt"),
                                                     "screenshot " + picture + "\nscreenshot " + picture + "2\nquit\n"));
  runTvapp({"--home", dir.file("home"), "--config-host", station.hostUrl("config"), "--script", dir.file("script.txt")},
           {}, dir.file("out.txt"));
  const std::string output = readText(dir.file("out.txt"));
  for (const std::string& path : {picture, picture + "2"}) {
    const std::string png = readText(path);
    ASSERT_GT(png.size(), 1000u) << path << "\n" << output;
    EXPECT_EQ(png.substr(1, 3), "PNG");
  }
  EXPECT_EQ(output.find("drawing library cannot be loaded"), std::string::npos) << output;
}

}  // namespace drawing_library_test
