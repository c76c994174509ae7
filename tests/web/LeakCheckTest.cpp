// The leak check reports a block our code loses in a callback the web engine's libraries make. The
// suppressions of what those libraries keep name their own functions: one naming a library whole, or
// GLib's allocator, matches every stack that passes through it, our callbacks' included.
#include "support/LeakOptions.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

namespace leak_check_test {
namespace {

TEST(LeakCheckTest, ABlockLostInACallbackOfTheEnginesLibrariesIsReported) {
#ifndef TVAPP_LEAK_CHECKED
  GTEST_SKIP() << "only the build with AddressSanitizer checks for leaks";
#endif
  const std::string program = testing_support::binaryDir() + "/tests/leak_in_callback";
  // Whole stacks, as the engine's test program takes them.
  const std::string options = testing_support::leakOptions() + ":fast_unwind_on_malloc=0";
  struct Case {
    bool planted;
    bool reported;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    testing_support::TempDir dir;
    const pid_t pid = testing_support::spawn({program},
                                             {"ASAN_OPTIONS=detect_leaks=1:abort_on_error=0", "LSAN_OPTIONS=" + options,
                                              std::string("TVAPP_PLANT_LEAK=") + (c.planted ? "1" : "")},
                                             dir.file("out.txt"));
    ASSERT_GT(pid, 0);
    const auto status = testing_support::waitForEnd(pid, 120);
    ASSERT_TRUE(status) << "planted " << c.planted;
    std::string output;
    foundation::paths::readFile(dir.file("out.txt"), output);
    EXPECT_EQ(WIFEXITED(*status) && WEXITSTATUS(*status) == 0, !c.reported) << output;
    EXPECT_EQ(output.find("LeakSanitizer: detected memory leaks") != std::string::npos, c.reported) << output;
    // The report names the callback that lost it.
    if (c.reported) {
      EXPECT_NE(output.find("in told "), std::string::npos) << output;
    }
  }
}

}  // namespace
}  // namespace leak_check_test
