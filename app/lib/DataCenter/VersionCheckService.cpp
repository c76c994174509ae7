/*
 * Decides whether to offer an update, in two chained requests: the maker's host answers first with
 * the force flag and the description, then the store lookup gives the version to compare with the
 * running one. Both replies come back through weak pointers, so the service must be owned by a
 * shared_ptr, which create() sees to. The prompt pointer doubles as state: once it is empty, later
 * lookups still record the store page but show nothing.
 */
#include "lib/DataCenter/VersionCheckService.h"

#include "lib/DataCenter/ConfigService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// A version part as a number: its leading digits (0 when there are none), held at the largest
// value rather than wrapping on absurdly long parts.
uint64_t partNumber(const std::string& part) {
  uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') break;
    unsigned digit = static_cast<unsigned>(c - '0');
    // Tests before multiplying, so the step below cannot wrap: at 1844674407370955161 a next digit
    // of 5 still fits exactly, while 6 returns the maximum.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::numeric_limits<uint64_t>::max();
    value = value * 10 + digit;
  }
  return value;
}

std::vector<uint64_t> versionParts(const std::string& version) {
  std::vector<uint64_t> parts;
  size_t start = 0;
  while (true) {
    size_t dot = version.find('.', start);
    // Empty stretches count as parts of value 0: "1..2" gives 1, 0, 2, and an empty text gives a
    // single 0, so the list is never empty.
    parts.push_back(partNumber(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start)));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

}  // namespace

void VersionCheckService::letPromptGo() {
  // The member is emptied before dismiss() runs, so anything that calls back meanwhile finds no
  // prompt, while the local pointer keeps the object alive until the call returns.
  if (auto prompt = std::move(prompt_); prompt && prompt->isShowing()) prompt->dismiss();
}

std::shared_ptr<VersionCheckService> VersionCheckService::create(ConfigService& config, RequestContext& requests,
                                                                 const PromptFactory& makePrompt) {
  std::shared_ptr<VersionCheckService> service(new VersionCheckService(config, requests));
  // The factory runs only once a shared_ptr owns the service, because it is handed a weak pointer
  // to it, which the constructor could not supply.
  if (makePrompt) service->prompt_ = makePrompt(service);
  if (!service->prompt_) foundation::log::error("version check: the update alert could not be loaded");
  return service;
}

VersionCheckService::VersionCheckService(ConfigService& config, RequestContext& requests)
    : config_(config), netService_(requests) {
  isforceCheckVersion_ = false;
  std::string host = config_.value("kMakerHost").value_or("");
  if (host.empty()) {
    foundation::log::error("version check: the edition has no maker host (kMakerHost)");
  } else {
    // Actions are appended to the host as they are and "api/update" has no leading slash, so the
    // host must end in one.
    if (host.back() != '/') host += '/';
    netService_.setHostName(host);
  }
}

VersionCheckService::~VersionCheckService() {
  // An alert still up holds its own window; take both down with the service.
  if (prompt_ && prompt_->isShowing()) prompt_->dismiss();
}

void VersionCheckService::setStoreLookupUrl(std::optional<std::string> url) { storeLookupUrl_ = std::move(url); }

std::string VersionCheckService::storeLookupUrl() const {
  // A set address wins even when it is empty, which makes lookUpStore() stop; passing no value
  // brings the edition setting back.
  if (storeLookupUrl_) return *storeLookupUrl_;
  return config_.value("kStoreLookupUrl").value_or("");
}

int VersionCheckService::compareVersions(const std::string& a, const std::string& b) {
  std::vector<uint64_t> left = versionParts(a), right = versionParts(b);
  size_t count = std::max(left.size(), right.size());
  for (size_t i = 0; i < count; ++i) {
    uint64_t l = i < left.size() ? left[i] : 0;
    uint64_t r = i < right.size() ? right[i] : 0;
    // The first differing part decides, compared as numbers: "1.10" is above "1.9" because 10 > 9.
    if (l != r) return l < r ? -1 : 1;
  }
  return 0;
}

bool VersionCheckService::isUpdateOffered(const std::string& local, const std::string& store) {
  // An empty store text reads as 0, and no version is below 0, so it is never offered.
  return compareVersions(local, store) < 0;
}

void VersionCheckService::checkVersion() {
  std::weak_ptr<VersionCheckService> weak = weak_from_this();
  netService_.requestWithInfo(
      Json(), "api/update", "POST",
      [weak](const ResponseModel& response) {
        auto self = weak.lock();
        if (!self) return;
        if (response.code() != 0) {
          foundation::log::info("version check: api/update answered code " + std::to_string(response.code()));
          return;
        }
        const Json& data = response.data();
        if (!data.is_object()) {
          foundation::log::info("version check: api/update answered without an object data");
          return;
        }
        // Must be set before the lookup, whose reply reads it to choose the buttons. Other values
        // do not end the check: the store is still asked, and its version alone decides whether
        // there is an offer.
        if (foundation::jsonInt(data, "is_update") == 1) self->isforceCheckVersion_ = true;
        self->lookUpStore(foundation::jsonString(data, "desc"));
      },
      [](const std::string& error) { foundation::log::info("version check: api/update failed: " + error); });
}

void VersionCheckService::lookUpStore(const std::string& desc) {
  std::string address = storeLookupUrl();
  auto appId = config_.getAppId();
  if (address.empty() || !appId || appId->empty()) {
    foundation::log::error("version check: no store lookup address or application id");
    return;
  }
  net::HttpRequest request;
  // An address that already has a query is extended: one ending in "?a=1" gets "&id=...",
  // otherwise "?id=...".
  request.url =
      address + (address.find('?') == std::string::npos ? "?" : "&") + "id=" + foundation::percentEscape(*appId);
  request.method = "POST";
  std::weak_ptr<VersionCheckService> weak = weak_from_this();
  // The description is captured by copy, since the caller's text may be gone when the reply
  // arrives.
  storeLookup_ = net::HttpClient::shared().send(std::move(request), [weak, desc](const net::HttpResult& result) {
    if (auto self = weak.lock()) self->lookupFinished(result, desc);
  });
}

void VersionCheckService::lookupFinished(const net::HttpResult& result, const std::string& desc) {
  if (!result.ok) {
    foundation::log::info("version check: store lookup failed: " + result.error);
    return;
  }
  auto reply = foundation::parseJson(result.response.body);
  if (!reply || !reply->is_object()) {
    foundation::log::info("version check: the store lookup reply is not a JSON dictionary");
    return;
  }
  auto results = reply->find("results");
  if (results == reply->end() || !results->is_array() || results->empty()) return;
  const Json& app = results->front();
  if (!app.is_object()) {
    foundation::log::info("version check: the store lookup's first result is not a dictionary");
    return;
  }

  // Recorded before the versions are compared, so the page is remembered even when no update is
  // offered.
  trackViewUrl_ = foundation::jsonString(app, "trackViewUrl");
  // A result without a page keeps the last one known.
  if (!trackViewUrl_.empty()) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setString(kAppUrlKey, trackViewUrl_);
    defaults.synchronize();
  }

  std::string local = foundation::Bundle::main().shortVersion();
  std::string store = foundation::jsonString(app, "version");
  if (!isUpdateOffered(local, store)) return;
  if (!prompt_) return;              // closed earlier in this run
  if (prompt_->isShowing()) return;  // already up
  std::optional<std::string> cancel;
  if (!isforceCheckVersion_) cancel = kCancelTitle;
  prompt_->show(kAlertTitle, desc, kSubmitTitle, cancel);
}

void VersionCheckService::onDidTouchSubmit() {
  // The prompt opens the page even when it is closed here: the button was its own.
  auto prompt = prompt_;
  // Emptying the member is what stops further offers in lookupFinished(); a forced update keeps
  // it, so its button can be pressed again.
  if (!isforceCheckVersion_) {
    if (prompt) prompt->dismiss();
    prompt_.reset();
  }
  if (prompt) prompt->openStorePage(trackViewUrl_);
}

// Only gives up the service's reference and does not call dismiss(); the empty pointer then ends
// later lookups before show().
void VersionCheckService::onDidTouchCancel() { prompt_.reset(); }
