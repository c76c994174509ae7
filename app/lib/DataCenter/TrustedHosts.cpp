#include "lib/DataCenter/TrustedHosts.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataServices.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WebAddress.h"

#include "platform/foundation/ThreadCheck.h"

#include <algorithm>

namespace {
// The service hosts the configuration named for the application object's run.
std::vector<std::string>& registry() { return DataServices::current().trustedServiceHosts; }

std::vector<std::string> editionWebHosts() {
  const Json& info = ConfigService::sharedInstance().plistInfo();
  auto it = info.find("kTrustedWebHosts");
  // An edition that names no web hosts of its own trusts none.
  if (it == info.end()) return {};
  std::vector<std::string> hosts;
  if (it->is_array())
    for (const auto& entry : *it)
      if (entry.is_string()) hosts.push_back(foundation::toLower(foundation::trim(entry.get<std::string>())));
  return hosts;
}

// Any character a web engine would remove, decode or stop at inside a host name: such a host is
// not compared at all.
bool isPlainHost(std::string_view host) {
  if (host.empty()) return false;
  for (unsigned char c : host)
    if (c <= 0x20 || c >= 0x7F || c == '%' || c == '@' || c == '\\' || c == '/') return false;
  return true;
}
}  // namespace

void TrustedHosts::addServiceHost(const std::string& url) {
  auto host = webHostOf(url);
  if (!host) return;
  MAIN_THREAD_ONLY();
  auto& hosts = registry();
  if (std::find(hosts.begin(), hosts.end(), *host) == hosts.end()) hosts.push_back(*host);
}

void TrustedHosts::clearServiceHosts() {
  MAIN_THREAD_ONLY();
  registry().clear();
}

std::vector<std::string> TrustedHosts::serviceHosts() { return registry(); }

bool TrustedHosts::isTrustedHost(std::string_view host) {
  std::string wanted = foundation::toLower(host);
  if (!isPlainHost(wanted)) return false;
  for (const auto& h : serviceHosts())
    if (h == wanted) return true;
  if (auto bbs = ConfigService::sharedInstance().getBBSUrl())
    if (webHostOf(*bbs) == wanted) return true;
  for (const auto& h : editionWebHosts())
    if (h == wanted) return true;
  return false;
}

bool TrustedHosts::isTrustedUrl(std::string_view address) {
  auto host = webHostOf(address);
  return host && isTrustedHost(*host);
}

std::optional<std::string> TrustedHosts::webHostOf(std::string_view address) {
  // Read as the engine reads it, so the host compared is the host it connects to.
  auto parsed = foundation::parseWebAddress(address);
  if (!parsed || parsed->host.front() == '[') return std::nullopt;  // IPv6 literals: none trusted
  std::string host = parsed->host;
  // "localhost." names the same host as "localhost".
  if (host.back() == '.') host.pop_back();
  if (!isPlainHost(host)) return std::nullopt;
  return host;
}
