#include "platform/foundation/Paths.h"
#include "platform/ui/Nib.h"
#include "program/AppComposition.h"
#include "program/InterfaceFiles.h"
#include "program/ServiceListeners.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  // Every test program works in a home folder of its own, in Shanghai time, as the devices the
  // application runs on do.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  std::string home = (std::filesystem::temp_directory_path() / ("tvapp-test-" + std::to_string(getpid()))).string();
  foundation::paths::setHome(home);
  // The services are tied to one another, and the screen side listens to them, as in the program
  // (see AppComposition).
  AppComposition::installServiceHooks();
  ui::Nib::setRegistrations(&registerInterfaceFiles);
  ServiceListeners::install();
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return result;
}
