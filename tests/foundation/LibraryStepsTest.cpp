// A library loaded one library at a time: those it needs first, the deepest first, and nothing more
// once the loading is asked to stop; a file that is no whole library is refused, never read past.
#include "platform/foundation/LibraryLoader.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace library_steps_test {

bool isLoaded(const std::string& name) {
  void* library = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (library) ::dlclose(library);
  return library != nullptr;
}

// libloadstep_a.so needs libloadstep_b.so, which needs libloadstep_c.so (tests/fixtures).
TEST(LibraryStepsTest, TheDeepestLoadsFirstAndAStopLeavesTheRestUnloaded) {
  ASSERT_FALSE(isLoaded("libloadstep_c.so"));
  int asked = 0;
  EXPECT_FALSE(foundation::loadLibraryInSteps("libloadstep_a.so", [&] { return ++asked > 1; }));
  EXPECT_TRUE(isLoaded("libloadstep_c.so"));
  EXPECT_FALSE(isLoaded("libloadstep_b.so"));
  EXPECT_FALSE(isLoaded("libloadstep_a.so"));

  EXPECT_TRUE(foundation::loadLibraryInSteps("libloadstep_a.so", [] { return false; }));
  EXPECT_TRUE(isLoaded("libloadstep_b.so"));
  auto library = foundation::loadLibrary("libloadstep_a.so");
  ASSERT_TRUE(library) << library.error();
  auto entry = reinterpret_cast<int (*)()>(foundation::librarySymbol(*library, "loadstep_a"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(), 3);
}

// What a library file needs is read from the file, within it: a file cut short or no library at
// all needs nothing that can be read, and reading it goes past no end.
TEST(LibraryStepsTest, WhatALibraryNeedsIsReadWithinTheFile) {
  testing_support::TempDir dir;
  auto whole = foundation::loadLibrary("libloadstep_b.so");
  ASSERT_TRUE(whole) << whole.error();
  Dl_info info{};
  ASSERT_NE(::dladdr(foundation::librarySymbol(*whole, "loadstep_b"), &info), 0);
  const auto needed = foundation::neededLibraries(info.dli_fname);
  EXPECT_NE(std::find(needed.begin(), needed.end(), "libloadstep_c.so"), needed.end());

  std::string bytes;
  ASSERT_TRUE(foundation::paths::readFile(info.dli_fname, bytes));
  for (const size_t length : {size_t{0}, size_t{16}, size_t{64}, size_t{300}, size_t{2000}, bytes.size() - 1}) {
    const std::string path = dir.file("libcut.so");
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path, bytes.substr(0, length)));
    const auto cut = foundation::neededLibraries(path);
    EXPECT_LE(cut.size(), needed.size()) << length;
  }
  const std::string text = dir.file("libtext.so");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(text, "not a library\n"));
  EXPECT_TRUE(foundation::neededLibraries(text).empty());
  EXPECT_TRUE(foundation::neededLibraries(dir.file("none.so")).empty());
}

}  // namespace library_steps_test
