#include "platform/net/HttpClient.h"

#include "platform/foundation/LogMask.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/SystemErrorText.h"
#include "platform/foundation/Text.h"
#include "platform/net/CookieJar.h"
#include "platform/net/CurlLibrary.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace net {

namespace {

constexpr long kMaxRedirects = 10;
// Default time-outs, in seconds, by how a request is sent.
constexpr double kAsyncTimeout = 60;
constexpr double kBlockingTimeout = 30;
constexpr double kMultipartTimeout = 10;

// The client's own words for a transport failure, which name the cause for the log; the rest fall
// back to libcurl's.
std::string transportErrorText(CURLcode code, const char* detail) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return "unsupported URL";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "A server with the specified hostname could not be found.";
    case CURLE_COULDNT_CONNECT: return "Could not connect to the server.";
    case CURLE_OPERATION_TIMEDOUT: return "The request timed out.";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return "The network connection was lost.";
    case CURLE_TOO_MANY_REDIRECTS: return "too many HTTP redirects";
    case CURLE_WRITE_ERROR: return "the reply could not be written";
    default: {
      std::string text = curl().easy_strerror(code);
      if (detail && *detail) text += std::string(" (") + detail + ")";
      return text;
    }
  }
}

// What a request that could not be made tells its caller.
Failure failureOf(foundation::ErrorKind kind) {
  switch (kind) {
    case foundation::ErrorKind::Malformed: return Failure::BadAddress;
    case foundation::ErrorKind::Io: return Failure::File;
    case foundation::ErrorKind::Failed: break;
  }
  return Failure::Other;
}

Failure failureKind(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return Failure::BadAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return Failure::HostNotFound;
    case CURLE_COULDNT_CONNECT: return Failure::NoConnection;
    case CURLE_OPERATION_TIMEDOUT: return Failure::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return Failure::Secure;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return Failure::ConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS: return Failure::TooManyRedirects;
    case CURLE_WRITE_ERROR: return Failure::File;
    default: return Failure::Other;
  }
}

// What a failed request tells its caller: a sentence a person reads, as the phone's platform words
// it in the person's language. The cause in the client's own words goes to the log (logFailure).
std::string personText(Failure failure, long status, int fileError) {
  switch (failure) {
    case Failure::BadAddress: return "网址无效，无法访问";
    case Failure::HostNotFound: return "找不到服务器";
    case Failure::NoConnection: return "无法连接服务器";
    case Failure::TimedOut: return "请求超时";
    case Failure::Secure: return "无法与服务器建立安全连接";
    case Failure::ConnectionLost: return "网络连接已中断";
    case Failure::TooManyRedirects: return "服务器转向的次数过多";
    case Failure::Status: return "服务器无法处理请求（" + std::to_string(status) + "）";
    case Failure::File: return "文件无法写入：" + foundation::systemErrorText(fileError);
    case Failure::Cancelled: return HttpClient::kCancelledText;
    case Failure::Other:
    case Failure::None: break;
  }
  return "网络请求失败";
}

void logFailure(const HttpRequest& request, const std::string& cause) {
  foundation::log::info("http: " + (request.method.empty() ? std::string("GET") : request.method) + " " +
                        foundation::maskAddressSecrets(request.url) + " failed: " + cause);
}

const char* reasonPhrase(long status) {
  switch (status) {
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 408: return "request timed out";
    case 413: return "request too large";
    case 429: return "too many requests";
    case 500: return "internal server error";
    case 501: return "unimplemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    default: return nullptr;
  }
}

}  // namespace

std::string HttpResponse::header(const std::string& name) const {
  const std::string wanted = foundation::toLower(name);
  for (const auto& [n, v] : headers)
    if (foundation::toLower(n) == wanted) return v;
  return "";
}

std::string HttpClient::statusErrorText(long status) {
  const char* reason = reasonPhrase(status);
  return std::string("Request failed: ") + (reason ? reason : "unacceptable status") + " (" + std::to_string(status) +
         ")";
}

// What a request's handle, its transfer and its delivery share. Whoever closes it first (the answer
// on the main loop, a cancel, the client's shutdown) owns the one outcome; the others find it
// closed.
struct RequestState {
  uint64_t id = 0;
  std::mutex mutex;
  HttpClient::Completion completion;
  bool closed = false;
  // Read by the network thread, which then drops the transfer.
  std::atomic<bool> cancelled{false};
  std::weak_ptr<HttpClient::Impl> client;
  // The application object the request was sent under. The client is the process's, so an answer
  // that comes after that object has ended would ask for services when none is in force, or reach
  // those of a later one: it is dropped instead.
  foundation::WeakRef<foundation::ServiceHost> tie = foundation::ServiceHost::tie();

  // True when this call closed the request; the completion is handed over to run or to drop.
  bool close(HttpClient::Completion& out) {
    std::lock_guard lock(mutex);
    if (closed) return false;
    closed = true;
    out = std::move(completion);
    completion = nullptr;
    return true;
  }

  bool isOpen() {
    std::lock_guard lock(mutex);
    return !closed;
  }

  static void answer(const std::shared_ptr<RequestState>& state, const HttpResult& result);
};

// One request in flight: the easy handle and everything it points into.
struct Transfer {
  HttpRequest request;
  std::shared_ptr<RequestState> state;  // none for a blocking request
  bool blocking = false;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  HttpResponse response;
  bool sawSetCookie = false;
  std::FILE* file = nullptr;
  std::string tempPath;
  bool fileFailed = false;
  int fileError = 0;  // errno of the write that failed

  ~Transfer() {
    if (file) std::fclose(file);
    // A transfer dropped before it finished leaves no half file behind.
    if (!tempPath.empty()) {
      std::error_code ec;
      std::filesystem::remove(tempPath, ec);
    }
    if (easy) curl().easy_cleanup(easy);
    if (mime) curl().mime_free(mime);
    if (headerList) curl().slist_free_all(headerList);
  }
};

struct HttpClient::Impl {
  CURLSH* share = nullptr;
  std::mutex shareLocks[CURL_LOCK_DATA_LAST];

  // The cookie file loaded into the shared store (reloaded when the home folder changes) and the
  // store's contents as last written there: the file is rewritten only when they differ.
  std::mutex cookieMutex;
  std::string loadedCookiePath;
  std::string savedCookies;

  // Easy handles of finished blocking requests. Each keeps its live connections, so the next
  // blocking request to the same host skips the connection set-up.
  static constexpr size_t kIdleEasyHandles = 4;
  std::mutex poolMutex;
  std::vector<CURL*> idleEasy;

  CURLM* multi = nullptr;
  // Wakes the network thread from its poll: a new request, a cancel, the shutdown. A pipe costs
  // one write to wake and one read to empty, where libcurl's own wake-up socket pair costs a send
  // and two reads, on the path of every request. And a pipe wakes its reader as the writer's
  // partner (a synchronous wake-up): the scheduler may run the network thread on the core of the
  // main thread, which is about to wait for it, instead of waking another core, which costs tens
  // of microseconds on a loaded or virtual machine. An event counter (eventfd) does not.
  int wakeRead = -1, wakeWrite = -1;
  std::mutex threadMutex;  // making the thread, against the shutdown
  std::thread thread;
  std::mutex queueMutex;
  std::deque<std::unique_ptr<Transfer>> incoming;
  std::atomic<bool> stopping{false};

  // Every asynchronous request not yet answered or cancelled, in the order sent.
  mutable std::mutex liveMutex;
  std::map<uint64_t, std::shared_ptr<RequestState>> live;
  uint64_t nextId = 1;
  bool closed = false;  // shut down: new requests answer with the cancel error at once

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Impl*>(self)->shareLocks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<Impl*>(self)->shareLocks[data].unlock(); }

  static size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->file) {
      if (std::fwrite(data, 1, n, t->file) != n) {
        t->fileFailed = true;
        t->fileError = errno;
        return 0;
      }
      return n;
    }
    t->response.body.append(data, n);
    return n;
  }

  // Fresh memory costs a fault per page at its first write, which on a virtual machine costs more
  // than the copy itself: a body of megabytes asks for large pages where the system gives them on
  // request (one fault per 2 MB). Only advice: memory the system does not back so stays as it is.
  static void adviseLargePages(char* buffer, size_t size) {
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(buffer);
    const uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (start + size) & ~(kLargePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }

  static size_t writeHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    if (foundation::startsWith(line, "HTTP/")) {
      t->response.headers.clear();  // a redirect or a 100-continue starts a new header block
      return n;
    }
    auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = foundation::trim(line.substr(0, colon));
      const std::string lowerName = foundation::toLower(name);
      if (lowerName == "set-cookie") t->sawSetCookie = true;
      std::string value = foundation::trim(line.substr(colon + 1));
      // The body gets its announced size at once: grown piece by piece, a reply of megabytes was
      // copied into ever larger buffers, which cost more than reading it. An announcement past
      // what any reply of this client comes near is not taken at its word.
      constexpr int64_t kLargestReserved = 64 << 20;
      if (lowerName == "content-length" && t->response.body.empty() && !t->file)
        if (const int64_t length = foundation::integerValue(value); length > 0 && length <= kLargestReserved) {
          t->response.body.reserve(static_cast<size_t>(length));
          adviseLargePages(t->response.body.data(), t->response.body.capacity());
        }
      t->response.headers.emplace_back(std::move(name), std::move(value));
    }
    return n;
  }

  // Nothing here touches libcurl: it loads on a worker (preloadCurl), and the shared store and the
  // multi handle are made once it is there (startCurl). A program making its client, and sending
  // its first requests, while its first screen is built does not wait for thirty libraries. Nor is
  // the network thread made here: see startThread().
  Impl() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      wakeRead = fds[0];
      wakeWrite = fds[1];
    }
  }

  ~Impl() {
    stopThread();
    incoming.clear();  // sent after the thread ended; their handles go before the share does
    // Sees the handles another thread made, or marks that none were.
    std::call_once(curlStarted, [] {});
    if (multi) {
      for (CURL* e : idleEasy) curl().easy_cleanup(e);
      curl().multi_cleanup(multi);
      curl().share_cleanup(share);
    }
    if (wakeRead >= 0) ::close(wakeRead);
    if (wakeWrite >= 0) ::close(wakeWrite);
  }

  // The shared store and the multi handle, made once by whichever needs libcurl first: the network
  // thread with the first request, a blocking request, a cookie operation. Waits for the loading.
  std::once_flag curlStarted;
  void startCurl() {
    std::call_once(curlStarted, [this] {
      share = curl().share_init();
      curl().share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::lock);
      curl().share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
      curl().share_setopt(share, CURLSHOPT_USERDATA, this);
      curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
      curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
      curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
      multi = curl().multi_init();
    });
  }

  void wake() {
    if (wakeWrite < 0) {
      startCurl();
      curl().multi_wakeup(multi);
      return;
    }
    const char one = 1;
    // Fails only with the pipe full, which wakes the thread all the same.
    [[maybe_unused]] ssize_t written = ::write(wakeWrite, &one, 1);
  }

  // The network thread is made with the first request libcurl can take (sent once it is loaded,
  // or once its loading has ended): until then it would only wait. A program that ends before
  // that, such as one quit at its first screen, never makes it, nor wakes and joins it at the end.
  // Requests and wake-ups before then wait in the queue and the pipe.
  void startThread() {
    std::lock_guard lock(threadMutex);
    if (stopping || thread.joinable()) return;
    thread = std::thread([this] { loop(); });
  }

  void stopThread() {
    {
      // No thread is made after this.
      std::lock_guard lock(threadMutex);
      stopping = true;
    }
    wake();
    if (thread.joinable()) thread.join();
  }

  CURL* takeEasy() {
    {
      std::lock_guard lock(poolMutex);
      if (!idleEasy.empty()) {
        CURL* e = idleEasy.back();
        idleEasy.pop_back();
        return e;
      }
    }
    return curl().easy_init();
  }

  // Resets the handle (dropping its pointers into the transfer) and keeps it for the next one.
  void returnEasy(CURL* e) {
    if (!e) return;
    // The cookie file names given to a handle stay queued on it, and a reset drops the queue
    // without freeing it; clearing the names frees it (the shared cookies stay as they are).
    curl().easy_setopt(e, CURLOPT_COOKIEFILE, static_cast<char*>(nullptr));
    curl().easy_reset(e);
    {
      std::lock_guard lock(poolMutex);
      if (idleEasy.size() < kIdleEasyHandles) {
        idleEasy.push_back(e);
        return;
      }
    }
    curl().easy_cleanup(e);
  }

  // ---- Cookies: one store in the share handle, persisted in the jar's file ----------------------

  // A handle on the shared store, for operations that are not transfers.
  struct StoreHandle {
    CURL* easy;
    explicit StoreHandle(CURLSH* share) : easy(curl().easy_init()) { curl().easy_setopt(easy, CURLOPT_SHARE, share); }
    ~StoreHandle() { curl().easy_cleanup(easy); }
  };

  // The store's cookies in the file's line form.
  static std::string cookieLines(CURL* easy) {
    curl_slist* list = nullptr;
    std::string lines;
    if (curl().easy_getinfo(easy, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
      for (curl_slist* l = list; l; l = l->next) {
        lines += l->data;
        lines += '\n';
      }
    }
    curl().slist_free_all(list);
    return lines;
  }

  // Makes sure the store holds the current home folder's file; call with cookieMutex held.
  void loadCookieFileLocked() {
    const std::string path = CookieJar::shared().path();
    if (loadedCookiePath == path) return;
    loadedCookiePath = path;
    StoreHandle store(share);
    curl().easy_setopt(store.easy, CURLOPT_COOKIEFILE, path.c_str());
    curl().easy_setopt(store.easy, CURLOPT_COOKIELIST, "RELOAD");
    savedCookies = cookieLines(store.easy);
  }

  // Writes the store to the file when it differs from what was last written there. libcurl writes
  // through a temporary file and a rename.
  void saveCookiesIfChanged() {
    std::lock_guard lock(cookieMutex);
    if (loadedCookiePath.empty()) return;  // no request was made: libcurl may not even be loaded
    std::string lines;
    {
      StoreHandle store(share);
      lines = cookieLines(store.easy);
    }
    if (lines == savedCookies) return;
    // The cookies hold the session: only the owner reads them. libcurl gives its new file the mode
    // of the one it replaces, and a file it makes from nothing the umask's.
    const std::string folder = std::filesystem::path(loadedCookiePath).parent_path().string();
    if (foundation::paths::createDirectories(folder)) ::chmod(folder.c_str(), 0700);
    if (const int fd = ::open(loadedCookiePath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    ::chmod(loadedCookiePath.c_str(), 0600);
    {
      StoreHandle store(share);
      curl().easy_setopt(store.easy, CURLOPT_COOKIEJAR, loadedCookiePath.c_str());
    }  // the store is written as the handle is cleaned up
    savedCookies = std::move(lines);
  }

  void clearCookies() {
    startCurl();
    std::lock_guard lock(cookieMutex);
    StoreHandle store(share);
    curl().easy_setopt(store.easy, CURLOPT_COOKIELIST, "ALL");
    savedCookies.clear();  // the jar removes the file itself
  }

  // ---- Requests ----------------------------------------------------------------------------------

  // Sets up the easy handle (taken from the pool, or new); fails with the error text when the
  // request cannot be made: Malformed for an address it does not send to, Io for a download file
  // it cannot write.
  foundation::Result<void> prepare(Transfer& t) {
    HttpRequest& r = t.request;
    // Only absolute web addresses are sent; a relative one (a host not set yet) is refused here
    // rather than guessed at.
    const std::string scheme = foundation::toLower(r.url.substr(0, 8));
    if (!foundation::startsWith(scheme, "http://") && !foundation::startsWith(scheme, "https://"))
      return foundation::Error{foundation::ErrorKind::Malformed, "unsupported URL"};
    if (!t.easy) t.easy = curl().easy_init();
    if (!t.easy) return foundation::Error{"no curl handle for the request"};
    CURL* e = t.easy;
    curl().easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl().easy_setopt(e, CURLOPT_SHARE, share);
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl().easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const double timeout = r.timeout     ? *r.timeout
                           : r.multipart ? kMultipartTimeout
                           : t.blocking  ? kBlockingTimeout
                                         : kAsyncTimeout;
    const long timeoutMs = timeout > 0 ? static_cast<long>(timeout * 1000) : 0;
    curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::writeBody);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::writeHeader);
    curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);

    // Cookies: the shared store, read from the jar's file once per home folder and written back
    // when a reply changed it.
    {
      std::lock_guard lock(cookieMutex);
      loadCookieFileLocked();
    }
    curl().easy_setopt(e, CURLOPT_COOKIEFILE, "");  // turns the cookie engine on for this handle

    setHeaders(t);
    setMethodAndBody(t);

    if (!r.downloadPath.empty()) {
      foundation::paths::createDirectories(std::filesystem::path(r.downloadPath).parent_path().string());
      t.tempPath = r.downloadPath + ".download";
      t.file = std::fopen(t.tempPath.c_str(), "wb");
      if (!t.file) {
        t.fileError = errno;
        t.tempPath.clear();
        return foundation::Error{
            foundation::ErrorKind::Io,
            "the download file " + r.downloadPath + " cannot be made: " + std::generic_category().message(t.fileError)};
      }
    }
    return {};
  }

  // Header values never carry line breaks; an empty value needs curl's "Name;" form to be sent.
  void setHeaders(Transfer& t) {
    bool hasExpect = false;
    for (const auto& [name, value] : t.request.headers) {
      std::string n = foundation::stripControlCharacters(name);
      std::string v = foundation::stripControlCharacters(value);
      if (n.empty()) continue;
      if (foundation::toLower(n) == "expect") hasExpect = true;
      std::string line = v.empty() ? n + ";" : n + ": " + v;
      t.headerList = curl().slist_append(t.headerList, line.c_str());
    }
    if (!hasExpect) t.headerList = curl().slist_append(t.headerList, "Expect:");
    curl().easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headerList);
  }

  // The method, and the body as a form of parts or as the bytes given.
  void setMethodAndBody(Transfer& t) {
    const HttpRequest& r = t.request;
    CURL* e = t.easy;
    const std::string method = r.method.empty() ? std::string("GET") : r.method;
    if (r.multipart) {
      t.mime = curl().mime_init(e);
      for (const auto& [key, value] : r.multipart->fields) {
        curl_mimepart* part = curl().mime_addpart(t.mime);
        curl().mime_name(part, key.c_str());
        curl().mime_data(part, value.data(), value.size());
      }
      for (const auto& f : r.multipart->files) {
        curl_mimepart* part = curl().mime_addpart(t.mime);
        curl().mime_name(part, f.fieldName.c_str());
        curl().mime_filename(part, f.fileName.c_str());
        curl().mime_type(part, f.contentType.empty() ? "application/octet-stream" : f.contentType.c_str());
        curl().mime_data(part, f.bytes.data(), f.bytes.size());
      }
      curl().easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
      if (method != "POST") curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET") {
      curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      curl().easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      curl().easy_setopt(e, CURLOPT_POST, 1L);
      curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl().easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      if (method != "POST") curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
  }

  HttpResult finish(Transfer& t, CURLcode code) {
    HttpResult result;
    curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
    if (t.sawSetCookie) saveCookiesIfChanged();
    if (t.file) {
      // What stdio still held is written at the close: a full disk may refuse only that.
      if (std::fclose(t.file) != 0 && code == CURLE_OK) {
        t.fileFailed = true;
        t.fileError = errno;
        code = CURLE_WRITE_ERROR;
      }
      t.file = nullptr;
    }
    StatusRule rule = t.request.statusRule;
    if (rule == StatusRule::ByPath) rule = t.blocking ? StatusRule::AnyStatus : StatusRule::Only2xx;
    std::string cause;
    if (code != CURLE_OK) {
      cause = t.fileFailed ? "the download file " + t.request.downloadPath +
                                 " cannot be written: " + std::generic_category().message(t.fileError)
                           : transportErrorText(code, t.errorBuffer);
      result.failure = t.fileFailed ? Failure::File : failureKind(code);
    } else if (rule == StatusRule::Only2xx && (t.response.status < 200 || t.response.status > 299)) {
      cause = HttpClient::statusErrorText(t.response.status);
      result.failure = Failure::Status;
    } else {
      result.ok = true;
    }
    if (!t.tempPath.empty()) {
      std::error_code ec;
      if (result.ok) {
        std::filesystem::rename(t.tempPath, t.request.downloadPath, ec);
        if (ec) {
          result.ok = false;
          cause = "the download file " + t.request.downloadPath + " cannot be written: " + ec.message();
          result.failure = Failure::File;
          t.fileError = ec.value();
        }
      }
      if (!result.ok) std::filesystem::remove(t.tempPath, ec);
      t.tempPath.clear();
    }
    if (!result.ok) {
      logFailure(t.request, cause);
      result.error = personText(result.failure, t.response.status, t.fileError);
    }
    result.response = std::move(t.response);
    return result;
  }

  void drainWakes() {
    // Wakes left in the pipe only turn the loop once more.
    char wakes[64];
    [[maybe_unused]] ssize_t got = ::read(wakeRead, wakes, sizeof wakes);
  }

  // Outcomes of one turn of the network thread, posted to the main loop together, and their
  // transfers, put away once the answers are on their way.
  struct Answers {
    std::vector<std::pair<std::shared_ptr<RequestState>, HttpResult>> outcomes;
    std::vector<std::unique_ptr<Transfer>> spent;
  };

  // A queued request's handle is set up here, on the network thread; one that cannot be made is
  // answered with its error.
  void admit(std::unique_ptr<Transfer> t, std::vector<std::unique_ptr<Transfer>>& active, Answers& answers) {
    t->easy = takeEasy();
    if (auto prepared = prepare(*t); !prepared) {
      HttpResult failed;
      failed.failure = failureOf(prepared.kind());
      logFailure(t->request, prepared.error());
      failed.error = personText(failed.failure, 0, t->fileError);
      settle(std::move(t), std::move(failed), answers);
      return;
    }
    curl().multi_add_handle(multi, t->easy);
    active.push_back(std::move(t));
  }

  void loop() {
    // Made once libcurl is loaded (startThread()).
    startCurl();
    std::vector<std::unique_ptr<Transfer>> active;
    std::deque<std::unique_ptr<Transfer>> admitted;  // kept across turns: a swap, no allocation
    Answers answers;
    while (!stopping) {
      {
        std::lock_guard lock(queueMutex);
        admitted.swap(incoming);
      }
      while (!admitted.empty()) {
        auto t = std::move(admitted.front());
        admitted.pop_front();
        // A request cancelled while queued is never set up.
        if (!t->state->cancelled) admit(std::move(t), active, answers);
      }
      // A cancelled request's transfer ends here; its connection is closed with it.
      std::erase_if(active, [this](const std::unique_ptr<Transfer>& t) {
        if (!t->state->cancelled) return false;
        curl().multi_remove_handle(multi, t->easy);
        return true;
      });
      int running = 0;
      curl().multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl().multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        for (auto it = active.begin(); it != active.end(); ++it) {
          if ((*it)->easy != easy) continue;
          std::unique_ptr<Transfer> t = std::move(*it);
          active.erase(it);
          curl().multi_remove_handle(multi, easy);
          HttpResult result = finish(*t, code);
          settle(std::move(t), std::move(result), answers);
          break;
        }
      }
      deliver(answers);
      curl_waitfd woken{wakeRead, CURL_WAIT_POLLIN, 0};
      curl().multi_poll(multi, wakeRead >= 0 ? &woken : nullptr, wakeRead >= 0 ? 1 : 0, 1000, nullptr);
      if (woken.revents) drainWakes();
    }
    // Shutting down: the transfers end here; shutdown() answers their requests.
    for (auto& t : active) curl().multi_remove_handle(multi, t->easy);
    active.clear();
    std::lock_guard lock(queueMutex);
    incoming.clear();
  }

  // Keeps the outcome for this turn's delivery.
  static void settle(std::unique_ptr<Transfer> t, HttpResult result, Answers& answers) {
    answers.outcomes.emplace_back(std::move(t->state), std::move(result));
    answers.spent.push_back(std::move(t));
  }

  // Posts the turn's outcomes to the main loop as one task (one wake-up of the main thread however
  // many requests ended together), in the order they ended. The closure holds the requests' states
  // and plain values, never the client, so it is harmless if the client is gone by the time it runs.
  // The answers go first; the transfers are put away after, while the main thread already reads
  // them. Their easy handles go back to the pool: the next request skips making one (and its
  // connection is the multi handle's, kept alive either way).
  void deliver(Answers& answers) {
    auto& outcomes = answers.outcomes;
    if (outcomes.size() == 1) {
      foundation::RunLoop::postToMain(
          [answer = std::move(outcomes.front())] { RequestState::answer(answer.first, answer.second); });
    } else if (!outcomes.empty()) {
      foundation::RunLoop::postToMain([outcomes = std::move(outcomes)] {
        for (const auto& [state, result] : outcomes) RequestState::answer(state, result);
      });
    }
    outcomes.clear();
    for (auto& t : answers.spent) returnEasy(std::exchange(t->easy, nullptr));
    answers.spent.clear();
  }

  void forget(uint64_t id) {
    std::shared_ptr<RequestState> gone;
    std::lock_guard lock(liveMutex);
    auto it = live.find(id);
    if (it == live.end()) return;
    gone = std::move(it->second);
    live.erase(it);
  }
};

void RequestState::answer(const std::shared_ptr<RequestState>& state, const HttpResult& result) {
  HttpClient::Completion completion;
  if (!state->close(completion)) return;
  if (auto client = state->client.lock()) client->forget(state->id);
  if (!completion) return;
  if (!state->tie.holds()) {
    foundation::log::info("a reply came after the application object it was sent under had ended; dropped");
    return;
  }
  completion(result);
}

RequestHandle& RequestHandle::operator=(RequestHandle&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

void RequestHandle::cancel() {
  if (!state_) return;
  std::shared_ptr<RequestState> state = std::move(state_);
  HttpClient::Completion dropped;
  if (!state->close(dropped)) return;
  state->cancelled = true;
  if (auto client = state->client.lock()) {
    client->forget(state->id);
    client->wake();
  }
}

bool RequestHandle::isRunning() const { return state_ && state_->isOpen(); }

HttpClient& HttpClient::shared() {
  static HttpClient client;
  // Signing out clears the cookies of the one client the application uses.
  static const bool listening = [] {
    std::weak_ptr<Impl> impl = client.impl_;
    CookieJar::shared().addClearListener([impl] {
      if (auto i = impl.lock()) i->clearCookies();
    });
    return true;
  }();
  (void)listening;
  return client;
}

HttpClient::HttpClient() : impl_(std::make_shared<Impl>()) {}

HttpClient::~HttpClient() {
  shutdown();
  // A client that goes away leaves no loading behind it (the shared one lives as long as the
  // process, which may end while the loading still runs).
  finishCurlLoading();
}

size_t HttpClient::pendingRequests() const {
  std::lock_guard lock(impl_->liveMutex);
  return impl_->live.size();
}

RequestHandle HttpClient::send(HttpRequest request, Completion completion) {
  auto state = std::make_shared<RequestState>();
  state->completion = std::move(completion);
  state->client = impl_;
  RequestHandle handle(state);
  auto fail = [&state](std::string text, Failure failure) {
    HttpResult failed;
    failed.error = std::move(text);
    failed.failure = failure;
    foundation::RunLoop::postToMain([state, failed = std::move(failed)] { RequestState::answer(state, failed); });
  };
  {
    std::lock_guard lock(impl_->liveMutex);
    if (impl_->closed) {
      fail(kCancelledText, Failure::Cancelled);
      return handle;
    }
    state->id = impl_->nextId++;
    impl_->live.emplace(state->id, state);
  }
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->state = state;
  {
    std::lock_guard lock(impl_->queueMutex);
    impl_->incoming.push_back(std::move(t));
  }
  if (curlLoaded()) {
    impl_->startThread();
    impl_->wake();
  } else {
    // The network thread sets the request up once libcurl is there. It is made from the main loop,
    // where the answers come back: the loading's worker runs below the program's threads, and a
    // thread it made would stay there.
    std::weak_ptr<Impl> impl = impl_;
    preloadCurl([impl] {
      foundation::RunLoop::postToMain([impl] {
        if (auto i = impl.lock()) {
          i->startThread();
          i->wake();
        }
      });
    });
  }
  return handle;
}

HttpResult HttpClient::sendBlocking(HttpRequest request) {
  impl_->startCurl();
  Transfer t;
  t.request = std::move(request);
  t.blocking = true;
  t.easy = impl_->takeEasy();
  HttpResult result;
  if (auto prepared = impl_->prepare(t); !prepared) {
    result.failure = failureOf(prepared.kind());
    logFailure(t.request, prepared.error());
    result.error = personText(result.failure, 0, t.fileError);
  } else {
    result = impl_->finish(t, curl().easy_perform(t.easy));
  }
  // The handle goes back to the pool before the buffers it points into are freed.
  impl_->returnEasy(std::exchange(t.easy, nullptr));
  return result;
}

void HttpClient::shutdown() {
  std::vector<std::shared_ptr<RequestState>> running;
  {
    std::lock_guard lock(impl_->liveMutex);
    if (impl_->closed) return;
    impl_->closed = true;
  }
  impl_->stopThread();
  {
    std::lock_guard lock(impl_->liveMutex);
    for (const auto& [id, state] : impl_->live) running.push_back(state);
  }
  HttpResult cancelled;
  cancelled.error = kCancelledText;
  cancelled.failure = Failure::Cancelled;
  for (const auto& state : running) RequestState::answer(state, cancelled);
  impl_->saveCookiesIfChanged();
}

}  // namespace net
