/*
 * Answers a web view's page requests by the start of the address: a file is read from disk, http
 * and https go to the shared HTTP client, and other addresses get an error. The handle given back
 * decides whether an answer is still wanted. File replies and address errors are posted to the
 * main loop rather than delivered inside the call.
 */
#include "platform/html/PageFetch.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"

namespace html {

namespace {

// A page that takes longer than this is shown as failed; the screen never waits on it.
constexpr double kPageTimeout = 30;

ui::WebFetchResult readLocalFile(const std::string& address) {
  ui::WebFetchResult result;
  std::string path = address.substr(std::string("file://").size());
  // Cut before unescaping, so that an escaped "%3F" in a file name is not taken for the start of a
  // query.
  path = path.substr(0, path.find_first_of("?#"));
  auto unescaped = foundation::percentUnescape(path);
  if (!unescaped || unescaped->empty()) {
    result.error = "the file address cannot be read: " + address;
    return result;
  }
  if (!foundation::paths::readFile(*unescaped, result.body)) {
    result.error = "the file does not exist: " + *unescaped;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

ui::WebFetch pageFetch() {
  return [](const ui::WebRequest& request, std::function<void(const ui::WebFetchResult&)> done) -> ui::WebFetchHandle {
    // The handle: while it lives the answer is wanted.
    auto wanted = std::make_shared<bool>(true);
    // The posted tasks hold only this weak reference; a shared one would keep the flag alive, and
    // a dropped handle would go unnoticed.
    std::weak_ptr<bool> stillWanted = wanted;
    const std::string& address = request.url;
    if (address.rfind("file://", 0) == 0) {
      // The task captures its own copy of address, since the request may be gone by the time it
      // runs.
      foundation::RunLoop::main().post([stillWanted, done, address] {
        if (!stillWanted.expired()) done(readLocalFile(address));
      });
      return wanted;
    }
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
      foundation::RunLoop::main().post([stillWanted, done, address] {
        ui::WebFetchResult result;
        result.error = "this address cannot be shown here: " + address;
        if (!stillWanted.expired()) done(result);
      });
      return wanted;
    }
    net::HttpRequest http;
    http.url = address;
    http.method = request.method;
    http.body = request.body;
    for (const auto& [name, value] : request.headers) http.headers.emplace_back(name, value);
    http.timeout = kPageTimeout;
    http.statusRule = net::StatusRule::AnyStatus;
    // Dropping the handle ends the transfer, and then the answer never comes.
    return std::make_shared<net::RequestHandle>(
        net::HttpClient::shared().send(std::move(http), [done](const net::HttpResult& reply) {
          ui::WebFetchResult result;
          result.ok = reply.ok;
          result.body = reply.response.body;
          result.error = reply.error;
          done(result);
        }));
  };
}

}  // namespace html
