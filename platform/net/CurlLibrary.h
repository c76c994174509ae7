#pragma once

#include <curl/curl.h>

#include <functional>

namespace net {

// libcurl and the thirty libraries it pulls in (TLS, Kerberos, LDAP, IDN, compression) are loaded
// when the program first talks to a server, not at every process start: relocating them was most of
// a cold start. Code that uses libcurl calls it through this table.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_escape) easy_escape;
  decltype(&::curl_free) free;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_mime_init) mime_init;
  decltype(&::curl_mime_addpart) mime_addpart;
  decltype(&::curl_mime_name) mime_name;
  decltype(&::curl_mime_filename) mime_filename;
  decltype(&::curl_mime_type) mime_type;
  decltype(&::curl_mime_data) mime_data;
  decltype(&::curl_mime_free) mime_free;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_share_init) share_init;
  decltype(&::curl_share_setopt) share_setopt;
  decltype(&::curl_share_cleanup) share_cleanup;
};

// Loads libcurl once, from any thread, and runs its global initialisation. An installation without
// it cannot run at all, as if the program had been linked to it: the process ends with the loader's
// reason.
const CurlLibrary& curl();

// Starts loading libcurl on a worker thread unless it is loaded or loading, so that a program about
// to talk to a server does not wait for the loading on its main thread: the first curl() waits only
// for what is left of it. `loaded` runs once libcurl is ready: on the worker, or at once on the
// caller when it already is.
void preloadCurl(std::function<void()> loaded = {});

// Holds preloadCurl() back until releaseCurlLoading(): a program building its first screen keeps
// the processor for it (the loader's relocations are most of a start's work, and on a busy or small
// machine they would run in its place), and its first requests queue until the screen is shown.
// curl() itself still loads at once where it is called.
void holdCurlLoading();
// Ends the hold and begins the loading on a worker (asked for or not: the program talks to its
// servers from its first screen on).
void releaseCurlLoading();

// Whether libcurl is loaded and initialised; never waits.
bool curlLoaded();

// Keeps a loading asked for by preloadCurl() from beginning when its worker has not begun it yet,
// for a program that ends and will not use it; curl() still loads it where it is called.
void stopCurlLoading();

// Waits for a loading begun by preloadCurl() to end (nothing when none was begun): a process must
// not end its static life while the loader still works.
void finishCurlLoading();

}  // namespace net
