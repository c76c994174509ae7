/*
 * Gives a test case a tiny real file system by running the case a second time in a child process.
 * In the parent, runOnSmallDisk() starts this same program with the disk's size in an environment
 * variable and judges the child by its exit status and log. In the child, enterSmallDiskIfAsked()
 * finds the variable, makes the namespaces and mounts the tmpfs; the mount point it stores is what
 * onSmallDisk() and the other helpers go by.
 */
#include "support/SmallDisk.h"

#include "support/Spawn.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace testing_support {

namespace {

constexpr const char* kSizeVariable = "TVAPP_TEST_SMALL_DISK";
// The run's exit status when the system makes no namespace: the case is skipped, not failed.
constexpr int kNoNamespace = 77;

// Where the disk is mounted; empty in a process not on one.
std::string& mountPoint() {
  static std::string path;
  return path;
}

bool writeText(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

std::string ballast() { return foundation::paths::join(mountPoint(), ".ballast"); }

size_t freeBytes() {
  struct statvfs st {};
  if (::statvfs(mountPoint().c_str(), &st) != 0) return 0;
  return static_cast<size_t>(st.f_bavail) * st.f_frsize;
}

}  // namespace

void enterSmallDiskIfAsked() {
  const char* size = std::getenv(kSizeVariable);
  if (!size || !*size) return;
  // The ids are read before unshare(): inside the new user namespace they show as the overflow id
  // until the maps are written. For uid 1000 the map reads "1000 1000 1". An unprivileged process
  // must deny setgroups before it may write gid_map.
  const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
  // The same ids inside: the files are the tester's as before, and nothing else changes for them.
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeText("/proc/self/uid_map", uid + " " + uid + " 1") ||
      !writeText("/proc/self/setgroups", "deny") || !writeText("/proc/self/gid_map", gid + " " + gid + " 1")) {
    std::fprintf(stderr, "small disk: no user and mount namespace: %s\n", std::strerror(errno));
    std::_Exit(kNoNamespace);
  }
  // Mounts made here stay here.
  ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
  const std::string folder = foundation::paths::join(foundation::paths::home(), "small-disk");
  foundation::paths::createDirectories(folder);
  const std::string options = std::string("size=") + size + ",mode=0700";
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    std::fprintf(stderr, "small disk: tmpfs not mounted at %s: %s\n", folder.c_str(), std::strerror(errno));
    std::_Exit(kNoNamespace);
  }
  mountPoint() = folder;
}

void placeOnSmallDisk(const std::string& folder) {
  ASSERT_TRUE(onSmallDisk());
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directory_symlink(mountPoint(), folder, ec);
  // An old folder that could not be removed fails here as well, since no link can be made over it.
  ASSERT_FALSE(ec) << folder << ": " << ec.message();
}

void leaveSmallDisk() {
  // Detached lazily, so that files still open on the disk do not make the unmount fail as busy.
  if (onSmallDisk()) ::umount2(mountPoint().c_str(), MNT_DETACH);
}

bool onSmallDisk() { return !mountPoint().empty(); }

void runOnSmallDisk(size_t bytes) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  TempDir folder;
  const std::string output = folder.file("run.log");
  // The shard variables keep a sharded parent's settings from leaving the case out of the child's
  // run; spawn() puts them before the inherited ones, and the first wins.
  const pid_t pid =
      spawn({"/proc/self/exe", "--gtest_filter=" + name},
            {std::string(kSizeVariable) + "=" + std::to_string(bytes), "GTEST_TOTAL_SHARDS=1", "GTEST_SHARD_INDEX=0"},
            output);
  ASSERT_GT(pid, 0);
  // A bound for a run that hangs, not a measure of time.
  const auto status = waitForEnd(pid, 900);
  std::string log;
  foundation::paths::readFile(output, log);
  ASSERT_TRUE(status) << "the run on a small disk did not end:\n" << log;
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == kNoNamespace) GTEST_SKIP() << log;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the run on a small disk failed:\n" << log;
  // Exit status 0 alone proves too little: a run whose case skips itself ends with 0 too.
  EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

size_t leaveFree(size_t bytes) {
  // The old ballast goes first, so that the free room is measured whole. With 4194304 bytes free
  // and 65536 asked for, the new ballast takes 4128768.
  giveBackRoom();
  const size_t free = freeBytes();
  if (free > bytes) {
    const int fd = ::open(ballast().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      (void)::posix_fallocate(fd, 0, static_cast<off_t>(free - bytes));
      ::close(fd);
    }
  }
  return freeBytes();
}

void giveBackRoom() {
  std::error_code ec;
  std::filesystem::remove(ballast(), ec);
}

}  // namespace testing_support
