#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A fresh folder for one test, removed with it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The build folder, where the test programs find the application and station programs.
std::string binaryDir();
// The source tree, where a test reads the program's own code.
std::string sourceDir();

}  // namespace testing_support
