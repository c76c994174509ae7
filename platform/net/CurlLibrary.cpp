#include "platform/net/CurlLibrary.h"

#include <sys/resource.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/LibraryLoader.h"

namespace net {

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

CurlLibrary load() {
  void* library = foundation::requireLibrary(kLibraryName);
  CurlLibrary c{};
#define TVAPP_BIND_CURL(member) foundation::requireSymbol(library, c.member, "curl_" #member)
  TVAPP_BIND_CURL(global_init);
  TVAPP_BIND_CURL(easy_init);
  TVAPP_BIND_CURL(easy_setopt);
  TVAPP_BIND_CURL(easy_getinfo);
  TVAPP_BIND_CURL(easy_perform);
  TVAPP_BIND_CURL(easy_reset);
  TVAPP_BIND_CURL(easy_cleanup);
  TVAPP_BIND_CURL(easy_strerror);
  TVAPP_BIND_CURL(easy_escape);
  TVAPP_BIND_CURL(free);
  TVAPP_BIND_CURL(slist_append);
  TVAPP_BIND_CURL(slist_free_all);
  TVAPP_BIND_CURL(mime_init);
  TVAPP_BIND_CURL(mime_addpart);
  TVAPP_BIND_CURL(mime_name);
  TVAPP_BIND_CURL(mime_filename);
  TVAPP_BIND_CURL(mime_type);
  TVAPP_BIND_CURL(mime_data);
  TVAPP_BIND_CURL(mime_free);
  TVAPP_BIND_CURL(multi_init);
  TVAPP_BIND_CURL(multi_add_handle);
  TVAPP_BIND_CURL(multi_remove_handle);
  TVAPP_BIND_CURL(multi_perform);
  TVAPP_BIND_CURL(multi_poll);
  TVAPP_BIND_CURL(multi_wakeup);
  TVAPP_BIND_CURL(multi_info_read);
  TVAPP_BIND_CURL(multi_cleanup);
  TVAPP_BIND_CURL(share_init);
  TVAPP_BIND_CURL(share_setopt);
  TVAPP_BIND_CURL(share_cleanup);
#undef TVAPP_BIND_CURL
  c.global_init(CURL_GLOBAL_DEFAULT);
  return c;
}

// Who waits for the loading: the callbacks to run once it is done, and whether a worker loads.
struct Loading {
  std::mutex mutex;
  std::atomic<bool> loaded{false};
  std::atomic<bool> stopAsked{false};
  bool begun = false;
  bool held = false;
  std::vector<std::function<void()>> callbacks;
  std::thread worker;
};

Loading& loading() {
  static Loading* state = new Loading;  // never destroyed: the worker may outlive main()
  return *state;
}

void announceLoaded() {
  Loading& l = loading();
  std::vector<std::function<void()>> callbacks;
  {
    std::lock_guard lock(l.mutex);
    if (l.loaded) return;
    l.loaded = true;
    callbacks.swap(l.callbacks);
  }
  for (auto& callback : callbacks) callback();
}

// The worker's loading: background work, below the program's own threads (the niceness is the
// thread's own on Linux), so that a thread the program waits for (the shell's reader, the network
// thread at the end) is not queued behind it on a busy processor; on an idle one it runs as fast.
// One dlopen for libcurl and all it brings: the loader then reads its cache once and each library's
// file once, where loading the thirty one at a time mapped and unmapped the cache for each (every
// unmap in a process of two threads interrupts the other processor) and read each file twice. A
// program that ends before the worker begins loads nothing; one that ends during the loading leaves
// it to the end of the process (main ends it without its static destructors).
void loadInBackground() {
  constexpr int kBackgroundNiceness = 10;
  [[maybe_unused]] const int lowered = ::setpriority(PRIO_PROCESS, 0, kBackgroundNiceness);
  // A library that failed to load is said by curl(), as at a start linked to it.
  if (!loading().stopAsked.load(std::memory_order_relaxed)) curl();
}

}  // namespace

const CurlLibrary& curl() {
  static const CurlLibrary library = load();  // thread-safe once
  if (!loading().loaded.load(std::memory_order_acquire)) announceLoaded();
  return library;
}

void holdCurlLoading() {
  std::lock_guard lock(loading().mutex);
  loading().held = true;
}

void releaseCurlLoading() {
  {
    std::lock_guard lock(loading().mutex);
    loading().held = false;
  }
  preloadCurl();
}

bool curlLoaded() { return loading().loaded.load(std::memory_order_acquire); }

void preloadCurl(std::function<void()> loaded) {
  Loading& l = loading();
  {
    std::lock_guard lock(l.mutex);
    if (!l.loaded) {
      if (loaded) l.callbacks.push_back(std::move(loaded));
      if (!l.begun && !l.held) {
        l.begun = true;
        l.worker = std::thread(loadInBackground);
      }
      return;
    }
  }
  if (loaded) loaded();
}

void stopCurlLoading() { loading().stopAsked.store(true, std::memory_order_relaxed); }

void finishCurlLoading() {
  Loading& l = loading();
  std::thread worker;
  {
    std::lock_guard lock(l.mutex);
    worker = std::move(l.worker);
  }
  if (worker.joinable()) worker.join();
}

}  // namespace net
