#include "platform/net/CurlLibrary.h"

#include <thread>

#include "platform/foundation/LibraryLoader.h"

namespace net {

namespace {

CurlLibrary load() {
  void* library = foundation::requireLibrary("libcurl.so.4");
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

}  // namespace

const CurlLibrary& curl() {
  static const CurlLibrary library = load();  // thread-safe once
  return library;
}

void preloadCurl() {
  std::thread([] { curl(); }).detach();
}

}  // namespace net
