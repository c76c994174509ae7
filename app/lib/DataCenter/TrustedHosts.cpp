#include "lib/DataCenter/TrustedHosts.h"

#include "lib/DataCenter/ConfigService.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WebAddress.h"

#include "platform/foundation/ThreadCheck.h"

#include <algorithm>

namespace {
// The port an address reaches: the one it names, else its scheme's own.
uint16_t portOf(const foundation::WebAddress& address) {
  return address.port ? *address.port : address.scheme == "https" ? 443 : 80;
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

std::vector<std::string> TrustedHosts::editionWebHosts() const {
  const Json& info = config_->plistInfo();
  auto it = info.find("kTrustedWebHosts");
  // An edition that names no web hosts of its own trusts none.
  if (it == info.end()) return {};
  std::vector<std::string> hosts;
  if (it->is_array())
    for (const auto& entry : *it)
      if (entry.is_string()) hosts.push_back(foundation::toLower(foundation::trim(entry.get<std::string>())));
  return hosts;
}

void TrustedHosts::addServiceHost(const std::string& url) {
  auto host = webHostOf(url);
  if (!host) return;
  MAIN_THREAD_ONLY();
  if (std::find(hosts_.begin(), hosts_.end(), *host) == hosts_.end()) hosts_.push_back(*host);
  const std::pair<std::string, uint16_t> place{*host, portOf(*foundation::parseWebAddress(url))};
  if (std::find(places_.begin(), places_.end(), place) == places_.end()) places_.push_back(place);
}

void TrustedHosts::clearServiceHosts() {
  MAIN_THREAD_ONLY();
  hosts_.clear();
  places_.clear();
}

bool TrustedHosts::isTrustedHost(std::string_view host) const {
  std::string wanted = foundation::toLower(host);
  if (!isPlainHost(wanted)) return false;
  for (const auto& h : hosts_)
    if (h == wanted) return true;
  if (auto bbs = config_->getBBSUrl())
    if (webHostOf(*bbs) == wanted) return true;
  for (const auto& h : editionWebHosts())
    if (h == wanted) return true;
  return false;
}

bool TrustedHosts::isTrustedUrl(std::string_view address) const {
  auto host = webHostOf(address);
  if (!host || !isPlainHost(*host)) return false;
  // Another port of a trusted host is another server, perhaps a stranger's program on the same
  // machine: the host is trusted with the ports the station's own addresses name.
  const uint16_t port = portOf(*foundation::parseWebAddress(address));
  for (const auto& [h, p] : places_)
    if (h == *host && p == port) return true;
  if (auto bbs = config_->getBBSUrl()) {
    auto forum = foundation::parseWebAddress(*bbs);
    if (forum && webHostOf(*bbs) == *host && portOf(*forum) == port) return true;
  }
  for (const auto& h : editionWebHosts())
    if (h == *host)
      for (const auto& place : places_)
        if (place.second == port) return true;
  return false;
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
