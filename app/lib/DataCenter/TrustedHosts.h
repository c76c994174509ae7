#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The hosts the application trusts with the session: the service hosts of the system configuration,
// the host of the edition's forum address (`kBBSUrl`) and the edition's further web hosts
// (`kTrustedWebHosts`, by default the local station). Signed web addresses and the web bridge hand
// the user's token only to pages of these hosts; any other page could pass it on to strangers.
class TrustedHosts {
 public:
  // Records the host of a service address of the system configuration ("http://h:8080/mob/" → "h"),
  // with the port it names (8080; the scheme's own where it names none). An address without a host
  // is ignored. Start-up calls this for each configured service.
  static void addServiceHost(const std::string& url);
  static void clearServiceHosts();
  static std::vector<std::string> serviceHosts();

  // Whether the host (any case) is one of the trusted hosts, at whatever port.
  static bool isTrustedHost(std::string_view host);
  // Whether the address is an http or https address of a trusted host at a trusted port: a service
  // host or the forum's host at the port its own address names, an edition web host at any port a
  // service address names (the scheme's own port where an address names none). Addresses that
  // cannot be read with certainty (foundation::parseWebAddress refuses them) are not trusted.
  static bool isTrustedUrl(std::string_view address);

  // The host of an http or https address, lower case, as a web engine would connect to it
  // (foundation::parseWebAddress). Absent for other schemes, for an address that parse refuses
  // (user information, a backslash, a blank inside) and for an IPv6 host.
  static std::optional<std::string> webHostOf(std::string_view address);
};
