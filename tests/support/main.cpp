#include "support/SmallDisk.h"
#include "support/TestApplication.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/ui/Nib.h"
#include "program/InterfaceFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each case gets an application object of its own: made before the fixture, ended after it. A
// service asked for with none in force during the case or its end (a reply or a deferred call that
// outlived the application object it was started under) fails the case: in the program it would
// reach a stand-in, or the services of the next application object.
class ApplicationPerCase : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    outsideAtStart_ = foundation::ServiceHost::callsOutsideAnyHost();
    testing_support::startCaseApplication();
  }
  // Runs before the result printer's (end events go to the listeners last added first), so the
  // failure is the case's own.
  void OnTestEnd(const ::testing::TestInfo&) override {
    testing_support::endTestApplication();
    const uint64_t outside = foundation::ServiceHost::callsOutsideAnyHost() - outsideAtStart_;
    if (outside > 0)
      ADD_FAILURE() << outside
                    << " service call(s) came with no application object in force: something the case started "
                       "answered after its application object had ended (see the errors in the log)";
  }

  uint64_t outsideAtStart_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // Every test program works in a home folder of its own, in Shanghai time, as the devices the
  // application runs on do.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  static const std::string home =
      (std::filesystem::temp_directory_path() / ("tvapp-test-" + std::to_string(getpid()))).string();
  // The program keeps its user defaults as the process ends, after main: the home is removed after
  // that, by a handler registered before anything that writes there at exit (handlers run in the
  // reverse order of their registration).
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  });
  foundation::paths::setHome(home);
  testing_support::enterSmallDiskIfAsked();
  ui::Nib::setRegistrations(&registerInterfaceFiles);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationPerCase);
  int result = RUN_ALL_TESTS();
  testing_support::leaveSmallDisk();
  return result;
}
