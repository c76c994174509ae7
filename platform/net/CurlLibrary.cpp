#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/foundation/LibraryLoader.h"

namespace net {

namespace {

template <typename Function>
void bind(void* library, Function& slot, const char* name) {
  slot = reinterpret_cast<Function>(::dlsym(library, name));
  if (slot) return;
  std::fprintf(stderr, "libcurl.so.4 has no %s\n", name);
  std::abort();
}

CurlLibrary load() {
  std::string error;
  void* library = foundation::loadLibrary("libcurl.so.4", error);
  if (!library) {
    std::fprintf(stderr, "cannot load libcurl: %s\n", error.c_str());
    std::abort();
  }
  CurlLibrary c{};
#define TVAPP_BIND_CURL(member) bind(library, c.member, "curl_" #member)
  TVAPP_BIND_CURL(global_init);
  TVAPP_BIND_CURL(easy_init);
  TVAPP_BIND_CURL(easy_setopt);
  TVAPP_BIND_CURL(easy_getinfo);
  TVAPP_BIND_CURL(easy_perform);
  TVAPP_BIND_CURL(easy_reset);
  TVAPP_BIND_CURL(easy_cleanup);
  TVAPP_BIND_CURL(easy_strerror);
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

}  // namespace

const CurlLibrary& curl() {
  static const CurlLibrary library = load();  // thread-safe once
  return library;
}

void preloadCurl() { std::thread([] { curl(); }).detach(); }

}  // namespace net
