#include "support/TestApplication.h"

#include "platform/foundation/Paths.h"
#include "platform/ui/Nib.h"
#include "program/InterfaceFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each case gets an application object of its own: made before the fixture, ended after it.
class ApplicationPerCase : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { testing_support::startTestApplication(); }
  void OnTestEnd(const ::testing::TestInfo&) override { testing_support::endTestApplication(); }
};

}  // namespace

int main(int argc, char** argv) {
  // Every test program works in a home folder of its own, in Shanghai time, as the devices the
  // application runs on do.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  std::string home = (std::filesystem::temp_directory_path() / ("tvapp-test-" + std::to_string(getpid()))).string();
  foundation::paths::setHome(home);
  ui::Nib::setRegistrations(&registerInterfaceFiles);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationPerCase);
  int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return result;
}
