// The drawing stack (cairo, pango) is a library the program loads on its first screen picture,
// libcurl with its TLS and the rest comes when the program first talks to a server, and the window
// and the sound device (SDL2) only with a window or the first sound: a start loads none of them,
// and a `screenshot` still writes the picture.
#include "program/RunTvapp.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drawing_library_test {

std::string readText(const std::string& path) {
  std::string text;
  foundation::paths::readFile(path, text);
  return text;
}

TEST(DrawingLibraryTest, TheProgramStartsWithoutTheDrawingStack) {
  testing_support::TempDir dir;
  // The dynamic loader lists what the program loads at start, and runs nothing of it.
  ASSERT_EQ(program_support::runTvapp({"--help"}, {"LD_TRACE_LOADED_OBJECTS=1"}, dir.file("libraries.txt")), 0);
  const std::string libraries = readText(dir.file("libraries.txt"));
  EXPECT_NE(libraries.find("libstdc++"), std::string::npos) << libraries;
  for (const char* drawing :
       {"libcairo", "libpango", "libtvapp_render", "libcurl", "libcrypto", "libgnutls", "libprotobuf.so", "libSDL2",
        "libtvapp_window", "libtvapp_sound", "libasound", "libpulse"})
    EXPECT_EQ(libraries.find(drawing), std::string::npos) << drawing << " in\n" << libraries;
}

TEST(DrawingLibraryTest, AScreenshotLoadsTheDrawingLibraryAndWritesThePicture) {
  testing_support::TempDir dir;
  station::Station station;
  station.setLogSink([](const std::string&) {});
  ASSERT_TRUE(station.start(0));
  const std::string picture = dir.file("screen.png");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(
      dir.file("script.txt"), "screenshot " + picture + "\nscreenshot " + picture + "2\nquit\n"));
  const int status = program_support::runTvapp(
      {"--home", dir.file("home"), "--config-host", station.hostUrl("config"), "--script", dir.file("script.txt")}, {},
      dir.file("out.txt"));
  const std::string output = readText(dir.file("out.txt"));
  EXPECT_EQ(status, 0) << output;
  for (const std::string& path : {picture, picture + "2"}) {
    const std::string png = readText(path);
    ASSERT_GT(png.size(), 1000u) << path << "\n" << output;
    EXPECT_EQ(png.substr(1, 3), "PNG");
  }
  EXPECT_EQ(output.find("drawing library cannot be loaded"), std::string::npos) << output;
}

}  // namespace drawing_library_test
