#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

// The leak check's options a program a test starts runs with: the test program's own (ctest hands
// every test program tests/lsan.supp and the runtime's work-around, see tests/CMakeLists.txt), or the
// repository's when the test program was started by hand.
inline std::string leakOptions() {
  const char* given = std::getenv("LSAN_OPTIONS");
  if (given && std::string(given).find("suppressions=") != std::string::npos) return given;
  return "suppressions=" + (std::filesystem::path(__FILE__).parent_path().parent_path() / "lsan.supp").string() +
         ":intercept_tls_get_addr=0";
}

}  // namespace testing_support
