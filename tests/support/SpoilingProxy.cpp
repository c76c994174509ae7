/*
 * Stands between a client and the station on a loopback port and damages the replies whose request
 * target contains a rule's text. One thread accepts, and each connection gets a thread that reads
 * a request, picks a rule, and then either answers by itself or forwards the request and alters
 * what the station sent. Rules and the list of seen targets are shared with the test's thread
 * under mutex_; stop_ and the release counter are polled by the waiting loops, so the proxy's end
 * or a release is noticed without waking anyone.
 */
#include "support/SpoilingProxy.h"
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>

namespace testing_support {

// Named, so that a batched build with the other test servers' files sees no clash.
namespace spoiling_proxy_detail {

// How often a connection looks for the proxy's end or a release, in milliseconds.
constexpr int kProxyWatchInterval = 10;
// A request or a reply longer than this is no test's.
constexpr size_t kProxyMaxMessage = 64 * 1024 * 1024;

std::string lowered(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The value of a header in a message head; "" when absent.
std::string headerValue(const std::string& head, const std::string& name) {
  const std::string low = lowered(head);
  // The line break in front makes the name match only at the start of a header line: "Length" is
  // not found inside "Content-Length", and the first line of the head is never searched. The 3
  // added below covers that break and the colon. The value is cut from `head`, so its case is
  // kept.
  auto at = low.find("\r\n" + lowered(name) + ":");
  if (at == std::string::npos) return "";
  at += name.size() + 3;
  auto end = head.find("\r\n", at);
  std::string value = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
  while (!value.empty() && value.front() == ' ') value.erase(value.begin());
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
  return value;
}

// send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has gone
// into a false answer instead of a SIGPIPE that would end the test process.
bool sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Ends a connection with a reset rather than an orderly close.
void resetConnection(int fd) {
  // Lingering switched on with a time of 0 makes close() drop unsent data and send a reset.
  linger hard{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(fd);
}

std::string dechunk(const std::string& body) {
  std::string out;
  size_t at = 0;
  while (at < body.size()) {
    auto lineEnd = body.find("\r\n", at);
    if (lineEnd == std::string::npos) break;
    // Sizes are hexadecimal. In "4\r\nWiki\r\n0\r\n\r\n" the first line ends at 1, the 4 bytes
    // from 3 are taken, and the next size is read at 1 + 2 + 4 + 2 = 9, where the 0 ends the body.
    const size_t size = std::stoul(body.substr(at, lineEnd - at), nullptr, 16);
    if (size == 0) break;
    out += body.substr(lineEnd + 2, size);
    at = lineEnd + 2 + size + 2;
  }
  return out;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty, or the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

Json spoilValue(const Json& value, SpoilingProxy::Attack attack) {
  using Attack = SpoilingProxy::Attack;
  // Containers keep their keys, order and length; only the values at the leaves are spoiled, so an
  // empty list or object comes out unchanged.
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = spoilValue(it.value(), attack);
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(spoilValue(element, attack));
    return out;
  }
  switch (attack) {
    case Attack::Nulls: return nullptr;
    case Attack::WrongTypes:
      // The text "a" becomes ["a"], 5 becomes "5x", true becomes "truex", and null becomes an
      // empty object.
      if (value.is_string()) return Json::array({value});
      if (value.is_number() || value.is_boolean()) return value.dump() + "x";
      return Json::object();
    case Attack::HugeNumbers: {
      if (value.is_number()) return INT64_MAX;
      if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // Numbers sent as text grow too and stay text: "12.50" becomes "9223372036854775807",
        // while "abc" is kept.
        const bool numeric =
            !text.empty() && text.size() < 20 && text.find_first_not_of("0123456789-.") == std::string::npos;
        if (numeric) return std::to_string(INT64_MAX);
      }
      return value;
    }
    default: return value;
  }
}

}  // namespace spoiling_proxy_detail

using namespace spoiling_proxy_detail;

const char* SpoilingProxy::name(Attack attack) {
  switch (attack) {
    case Attack::Status: return "status";
    case Attack::Redirect: return "redirect loop";
    case Attack::Html: return "HTML";
    case Attack::Empty: return "empty";
    case Attack::Cut: return "cut";
    case Attack::Deep: return "deep";
    case Attack::Nulls: return "nulls";
    case Attack::WrongTypes: return "wrong types";
    case Attack::HugeNumbers: return "huge numbers";
    case Attack::Reset: return "reset";
    case Attack::Stall: return "stall";
  }
  return "?";
}

Json SpoilingProxy::spoilData(const Json& reply, Attack attack) {
  // Only `data` is spoiled. The fields beside it stay as the station sent them, so a success still
  // reads as a success and the client goes on to use the bad payload.
  if (!reply.is_object() || !reply.contains("data")) return reply;
  Json out = reply;
  out["data"] = spoilValue(reply["data"], attack);
  return out;
}

SpoilingProxy::SpoilingProxy(int stationPort) : stationPort_(stationPort) {
  listenFd_ = listenOnLoopback(port_);
  acceptor_ = std::thread([this] { accept(); });
}

SpoilingProxy::~SpoilingProxy() {
  stop_ = true;
  // The acceptor is joined first because it is the thread that adds to connections_; after that
  // the list stands still and can be walked. The connection threads leave their waiting loops once
  // they see stop_.
  acceptor_.join();
  for (auto& t : connections_) t.join();
  ::close(listenFd_);
}

std::string SpoilingProxy::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

void SpoilingProxy::spoil(const std::string& match, Attack attack, int status) {
  std::lock_guard lock(mutex_);
  // The newest rule goes in front and serve() takes the first match, so a later rule overrides an
  // earlier one that fits the same target.
  rules_.insert(rules_.begin(), Rule{match, attack, status});
}

void SpoilingProxy::clear() {
  {
    std::lock_guard lock(mutex_);
    rules_.clear();
  }
  // Without this, connections already stalled by a removed rule would hang on until the proxy
  // ends.
  release();
}

// A counter rather than a flag: a stalled connection waits for a change from the value it saw, so
// one call frees those waiting now and leaves later ones to stall.
void SpoilingProxy::release() { ++releases_; }

int SpoilingProxy::spoiled(const std::string& match) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& [target, wasSpoiled] : seen_) n += wasSpoiled && target.find(match) != std::string::npos;
  return n;
}

int SpoilingProxy::arrived(const std::string& match) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& seen : seen_) n += seen.first.find(match) != std::string::npos;
  return n;
}

void SpoilingProxy::accept() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, kProxyWatchInterval) <= 0) continue;
    int fd = ::accept(listenFd_, nullptr, nullptr);
    // A thread for each connection keeps a stalled one from holding up the rest.
    if (fd >= 0) connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void SpoilingProxy::serve(int fd) {
  // The request: its head, and a body as long as Content-Length says (a client that waits for a
  // 100 Continue gets one).
  std::string data;
  char buffer[65536];
  size_t headEnd = std::string::npos, contentLength = 0;
  bool continued = false;
  while (!stop_) {
    // Checked before polling, since the whole body may have come along with the head and no more
    // bytes would follow.
    if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kProxyWatchInterval) <= 0) continue;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0 || data.size() > kProxyMaxMessage) {
      ::close(fd);
      return;
    }
    data.append(buffer, static_cast<size_t>(n));
    if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
      const std::string head = data.substr(0, headEnd + 2);
      const std::string length = headerValue(head, "Content-Length");
      if (!length.empty()) contentLength = std::stoul(length);
      if (lowered(headerValue(head, "Expect")) == "100-continue" && !continued) {
        continued = true;
        sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
      }
    }
  }
  if (stop_ || headEnd == std::string::npos) {
    ::close(fd);
    return;
  }
  const std::string requestLine = data.substr(0, data.find("\r\n"));
  const auto firstBlank = requestLine.find(' ');
  const std::string target = requestLine.substr(firstBlank + 1, requestLine.rfind(' ') - firstBlank - 1);
  const Rule* rule = nullptr;
  // The rule is copied under the lock, because the test may add or clear rules while this
  // connection is still being served.
  Rule chosen{};
  {
    std::lock_guard lock(mutex_);
    for (const auto& r : rules_)
      if (target.find(r.match) != std::string::npos) {
        chosen = r;
        rule = &chosen;
        break;
      }
    // Noted before anything is answered, so a test can count a request that is still stalled.
    seen_.emplace_back(target, rule != nullptr);
  }

  auto reply = [&](int status, const std::string& type, const std::string& body, const std::string& extra = "") {
    sendAll(fd, "HTTP/1.1 " + std::to_string(status) + " Spoiled\r\nContent-Type: " + type + "\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n" + extra + "Connection: close\r\n\r\n" + body);
    ::close(fd);
  };
  if (rule) {
    switch (rule->attack) {
      case Attack::Status:
        return reply(rule->status, "text/html", "<html><body>" + std::to_string(rule->status) + "</body></html>");
      // The redirect names the target just asked for, so a client that follows it meets the same
      // rule again.
      case Attack::Redirect: return reply(302, "text/html", "", "Location: " + target + "\r\n");
      case Attack::Html: return reply(200, "text/html", "<html><body><h1>Bad Gateway</h1></body></html>");
      case Attack::Empty: return reply(200, "application/json", "");
      case Attack::Deep: {
        std::string deep = R"({"code":0,"message":"成功","data":)";
        deep += std::string(10000, '[') + std::string(10000, ']') + "}";
        return reply(200, "application/json", deep);
      }
      case Attack::Reset: return resetConnection(fd);
      case Attack::Stall: {
        const unsigned releases = releases_;
        while (!stop_ && releases_ == releases)
          std::this_thread::sleep_for(std::chrono::milliseconds(kProxyWatchInterval));
        return resetConnection(fd);
      }
      default: break;  // the others spoil the station's own reply
    }
  }

  // Through to the station, one request per connection.
  std::string head = data.substr(0, headEnd + 2);
  std::string forwarded;
  {
    std::string kept;
    size_t at = head.find("\r\n") + 2;
    kept = head.substr(0, at);
    while (at < head.size()) {
      auto end = head.find("\r\n", at);
      const std::string line = head.substr(at, end - at);
      const std::string low = lowered(line);
      // These three are dropped because the proxy settles them itself: Expect was answered above,
      // Host must name the station, and "Connection: close" makes the station end the connection,
      // which is how the read loop below knows the reply is complete.
      if (low.rfind("connection:", 0) != 0 && low.rfind("expect:", 0) != 0 && low.rfind("host:", 0) != 0)
        kept += line + "\r\n";
      at = end + 2;
    }
    forwarded = kept + "Host: 127.0.0.1:" + std::to_string(stationPort_) + "\r\nConnection: close\r\n\r\n" +
                data.substr(headEnd + 4, contentLength);
  }
  int up = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(stationPort_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (up < 0 || ::connect(up, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !sendAll(up, forwarded)) {
    if (up >= 0) ::close(up);
    return resetConnection(fd);
  }
  std::string answer;
  while (!stop_) {
    pollfd p{up, POLLIN, 0};
    if (::poll(&p, 1, kProxyWatchInterval) <= 0) continue;
    ssize_t n = ::recv(up, buffer, sizeof buffer, 0);
    if (n <= 0 || answer.size() > kProxyMaxMessage) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(up);
  const auto answerHeadEnd = answer.find("\r\n\r\n");
  if (answerHeadEnd == std::string::npos) return resetConnection(fd);
  const std::string answerHead = answer.substr(0, answerHeadEnd + 2);
  std::string body = answer.substr(answerHeadEnd + 4);
  if (lowered(headerValue(answerHead, "Transfer-Encoding")) == "chunked") body = dechunk(body);
  const std::string type = headerValue(answerHead, "Content-Type");
  const std::string lowType = lowered(type);
  if (lowType.find("json") != std::string::npos || lowType.find("text") != std::string::npos ||
      lowType.find("mpegurl") != std::string::npos) {
    // The station's own address in a text reply is replaced by the proxy's, so that links and
    // playlists the client follows come through here too. Other types, such as pictures, pass
    // untouched.
    const std::string station = "127.0.0.1:" + std::to_string(stationPort_);
    const std::string proxy = "127.0.0.1:" + std::to_string(port_);
    body = replaceAll(body, station, proxy);
  }
  if (rule) {
    // A body of 100 bytes is announced as 116 and sent as 50. The 16 extra bytes leave even an
    // empty body short of its promise.
    if (rule->attack == Attack::Cut) {
      // The head promises the whole body; half of it comes, then the connection ends.
      std::string cut = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                        "\r\nContent-Length: " + std::to_string(body.size() + 16) + "\r\nConnection: close\r\n\r\n" +
                        body.substr(0, body.size() / 2);
      sendAll(fd, cut);
      return resetConnection(fd);
    }
    // A body that does not parse as JSON goes on unspoiled, though spoiled() counts the request
    // because its rule matched.
    auto parsed = foundation::parseJson(body);
    if (parsed) body = spoilData(*parsed, rule->attack).dump();
  }
  // The station's status line and headers, with the body's new length.
  std::string out = answerHead.substr(0, answerHead.find("\r\n") + 2);
  size_t at = out.size();
  while (at < answerHead.size()) {
    auto end = answerHead.find("\r\n", at);
    const std::string line = answerHead.substr(at, end - at);
    const std::string low = lowered(line);
    // The old length and chunking no longer describe the body, which may have been joined,
    // rewritten or spoiled above.
    if (low.rfind("content-length:", 0) != 0 && low.rfind("transfer-encoding:", 0) != 0 &&
        low.rfind("connection:", 0) != 0)
      out += line + "\r\n";
    at = end + 2;
  }
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  sendAll(fd, out);
  ::close(fd);
}

}  // namespace testing_support
