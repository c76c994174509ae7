#pragma once

#include "platform/foundation/LazyService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ConfigService;

// The hosts the application trusts with the session: the service hosts of the system configuration,
// the host of the edition's forum address (`kBBSUrl`) and the edition's further web hosts
// (`kTrustedWebHosts`, by default the local station). Signed web addresses and the web bridge hand
// the user's token only to pages of these hosts; any other page could pass it on to strangers.
//
// One for each application object: the hosts the system configuration named are this run's. Main
// thread only.
class TrustedHosts {
 public:
  explicit TrustedHosts(foundation::LazyService<ConfigService> config) : config_(std::move(config)) {}
  TrustedHosts(const TrustedHosts&) = delete;
  TrustedHosts& operator=(const TrustedHosts&) = delete;

  // The one of the data layer in force, for the screens.
  static TrustedHosts& sharedInstance();

  // Records the host of a service address of the system configuration ("http://h:8080/mob/" → "h"),
  // with the port it names (8080; the scheme's own where it names none). An address without a host
  // is ignored. Start-up calls this for each configured service.
  void addServiceHost(const std::string& url);
  void clearServiceHosts();
  const std::vector<std::string>& serviceHosts() const { return hosts_; }

  // Whether the host (any case) is one of the trusted hosts, at whatever port.
  bool isTrustedHost(std::string_view host) const;
  // Whether the address is an http or https address of a trusted host at a trusted port: a service
  // host or the forum's host at the port its own address names, an edition web host at any port a
  // service address names (the scheme's own port where an address names none). Addresses that
  // cannot be read with certainty (foundation::parseWebAddress refuses them) are not trusted.
  bool isTrustedUrl(std::string_view address) const;

  // The host of an http or https address, lower case, as a web engine would connect to it
  // (foundation::parseWebAddress). Absent for other schemes, for an address that parse refuses
  // (user information, a backslash, a blank inside) and for an IPv6 host.
  static std::optional<std::string> webHostOf(std::string_view address);

 private:
  // The edition's own web hosts (`kTrustedWebHosts`), lower case.
  std::vector<std::string> editionWebHosts() const;

  foundation::LazyService<ConfigService> config_;
  std::vector<std::string> hosts_;
  // The hosts with the ports their addresses name.
  std::vector<std::pair<std::string, uint16_t>> places_;
};
