#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

// A disk that fills for real, for the store's files: a case runs again in a process of its own
// where a small memory file system (tmpfs) is mounted, in a user and mount namespace of that
// process alone, and a folder of the case (placeOnSmallDisk) leads to it. Unlike ScopedFullDisk (a limit on the size of
// every file), it refuses new blocks only: a file whose blocks were taken earlier is still written in place, as on a
// phone whose storage is full. SQLite resolves the store's path to the real one, so the disk must be mounted in the
// process that looks, hence a process of its own.
//
// The case's body:
//   if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
//   testing_support::placeOnSmallDisk(foundation::paths::applicationSupport());
//   ... runs with the store's folder on the small disk
// runOnSmallDisk() runs the current case again on the disk and fails it with the run's output when
// that run fails; it skips the case where the system lets no namespace be made.

// Called by the test programs' main() first, while the process has one thread: mounts the disk
// when this process is such a run.
void enterSmallDiskIfAsked();
// Called by main() last: the disk goes, so that the home can go whole.
void leaveSmallDisk();
bool onSmallDisk();
void runOnSmallDisk(size_t bytes);
// Makes `folder` (whatever was in it goes) lead to the disk.
void placeOnSmallDisk(const std::string& folder);

// Takes all but `bytes` of the disk's free room (a ballast file); giveBackRoom() removes it.
// Answers the bytes left free, which may be less on a disk of whole pages.
size_t leaveFree(size_t bytes);
void giveBackRoom();

}  // namespace testing_support
