#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

// Which HTTP statuses count as a reply. The asynchronous path treats a status outside 200–299 as a
// transport failure; the blocking path takes any reply that arrives.
enum class StatusRule { ByPath, Only2xx, AnyStatus };

// One file part of a multipart/form-data body.
struct MultipartFile {
  std::string fieldName;
  std::string fileName;
  std::string contentType;
  std::string bytes;
};

// A multipart/form-data body: the text fields first, in ascending key order, then the files in the
// order given.
struct MultipartBody {
  std::map<std::string, std::string> fields;
  std::vector<MultipartFile> files;
};

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  // Sent in this order; a header given twice is sent twice.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Seconds for the whole transfer. Unset: 60 for an asynchronous request, 30 for a blocking one,
  // 10 for a multipart upload.
  std::optional<double> timeout;
  std::optional<MultipartBody> multipart;
  // When set, the reply body is written to this file (through a temporary file, so a failed
  // download never leaves a half file under the name) instead of being kept in memory.
  std::string downloadPath;
  StatusRule statusRule = StatusRule::ByPath;
};

struct HttpResponse {
  long status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // as received, names as sent
  std::string body;
  // The first value of a header, matched without regard to case; "" when absent.
  std::string header(const std::string& name) const;
};

// What kind of transport failure ended a request, so that a caller can say it in its own words.
enum class Failure {
  None,
  BadAddress,        // not an http(s) address, or one the client cannot read
  HostNotFound,      // the name did not resolve
  NoConnection,      // nobody answered at the address
  TimedOut,          // the whole transfer took longer than its time-out
  Secure,            // the TLS handshake or the server's certificate failed
  ConnectionLost,    // the connection broke, or closed before the whole reply
  TooManyRedirects,  // a redirect loop
  Status,            // a reply whose HTTP status the request does not accept
  File,              // the reply could not be written to its file
  Cancelled,         // the client's shutdown cut the request off
  Other,
};

// The outcome of a request: a reply, or a transport failure with its kind and its description, a
// sentence in the person's language as the phone's platform gives it ("无法连接服务器"). The
// cause in the client's own words (libcurl's, the system's, the path of a download file) is
// logged by the client, never handed on.
struct HttpResult {
  bool ok = false;
  HttpResponse response;  // also filled for a refused status, so callers may look at it
  std::string error;
  Failure failure = Failure::None;
};

class HttpClient;
struct RequestState;

// A request in flight, owned by whoever started it. Dropping the handle or calling cancel() ends
// the transfer and its completion never runs (the guarantee holds on the main thread, where
// completions run). A default-made or moved-from handle holds nothing.
class [[nodiscard]] RequestHandle {
 public:
  RequestHandle() = default;
  ~RequestHandle() { cancel(); }
  RequestHandle(RequestHandle&& other) noexcept = default;
  RequestHandle& operator=(RequestHandle&& other) noexcept;
  RequestHandle(const RequestHandle&) = delete;
  RequestHandle& operator=(const RequestHandle&) = delete;

  void cancel();
  // True while the request has neither answered nor been cancelled.
  bool isRunning() const;

 private:
  friend class HttpClient;
  explicit RequestHandle(std::shared_ptr<RequestState> state) : state_(std::move(state)) {}
  std::shared_ptr<RequestState> state_;
};

// The HTTP client every part of the system uses: libcurl, one network thread (a curl multi handle)
// for asynchronous requests, blocking requests on the calling thread, one shared cookie store
// (net::CookieJar), TLS verified. Connections are kept alive and reused by both paths.
class HttpClient {
 public:
  using Completion = std::function<void(const HttpResult&)>;

  // The error text of a request that the client's shutdown cut off.
  static constexpr const char* kCancelledText = "请求已取消";

  static HttpClient& shared();
  HttpClient();
  // Shuts down first (see shutdown()).
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends on the network thread. Unless the handle is dropped or cancelled first, the completion
  // runs exactly once, posted to the main run loop.
  RequestHandle send(HttpRequest request, Completion completion);
  // Sends on the calling thread and returns the outcome.
  HttpResult sendBlocking(HttpRequest request);

  // Ends the network thread. Every request still running (or answered but not yet delivered)
  // answers once, on the calling thread (the main thread), with kCancelledText; later requests
  // answer so at once. Writes the cookies if they changed since they were last written. The
  // program calls it on the shared client before it exits; calling it again does nothing.
  void shutdown();

  // Number of asynchronous requests neither answered nor cancelled (tests, benchmarks).
  size_t pendingRequests() const;

  // The log's words for a refused HTTP status ("Request failed: not found (404)").
  static std::string statusErrorText(long status);

 private:
  friend struct RequestState;
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
