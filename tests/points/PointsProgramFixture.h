#pragma once

#include "program/RunTvapp.h"
#include "support/ProgramHome.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace points_program {

// tvapp against an in-process station, signed in as the station's sample reader from an earlier
// run, past the welcome pages.
class PointsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    home = dir.file("home");
    // A session of the station's sample reader, kept from an earlier run of an installation that
    // has run before: no welcome pages.
    user = testing_support::sampleReaderSession(station, "VelMora");
    ASSERT_TRUE(user.is_object() && user.contains("auth")) << user.dump();
    ASSERT_TRUE(testing_support::prepareHomeRunBefore(home, user));
  }

  int run(const std::string& text, program_support::Log log = program_support::Log::WithOutput) {
    const std::string script = dir.file("script.txt");
    EXPECT_TRUE(foundation::paths::writeFileAtomically(script, text));
    return program_support::runTvapp(
        {"--home", home, "--config-host", station.hostUrl("config"), "--media", "clock", "--script", script}, {},
        dir.file("out.txt"), 180, log);
  }
  std::string output() const {
    std::string text;
    foundation::paths::readFile(dir.file("out.txt"), text);
    return text;
  }
  std::string shownAfter(const std::string& line) const {
    const std::string text = output();
    auto at = text.find("> " + line + "\n");
    if (at == std::string::npos) return {};
    auto end = text.find("\n> ", at + 1);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  std::vector<station::Request> requests(const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : station.requestLog())
      if (r.action == action) out.push_back(r);
    return out;
  }

  testing_support::TempDir dir;
  station::Station station;
  std::string home;
  Json user;
};

}  // namespace points_program
