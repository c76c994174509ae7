/*
 * Names each folder by process id and a running counter, so test programs running side by side
 * don't share one.
 */
#include "support/TempDir.h"

#include <unistd.h>
#include <atomic>

namespace testing_support {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ =
      (std::filesystem::temp_directory_path() / ("tvapp-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
          .string();
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // Taking the error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string binaryDir() { return TVAPP_BINARY_DIR; }
std::string sourceDir() { return TVAPP_SOURCE_DIR; }

}  // namespace testing_support
