#pragma once

#include "lib/DataCenter/class/netService/RequestSession.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/LazyService.h"

#include <memory>
#include <optional>
#include <string>

class ConfigService;
class LocationService;
class ResponseModel;

// What every request to the service hosts is made with besides its own parameters, one for each
// application object: the signing keys the system configuration hands over, the session a request
// speaks for, and where the site and the device's last fix are read. Each request service is handed
// it when made; the keys and the session are written and read on the main thread only (requests are
// built there, only their transfer runs elsewhere).
class RequestContext {
 public:
  RequestContext(foundation::LazyService<ConfigService> config, foundation::LazyService<LocationService> location);
  RequestContext(const RequestContext&) = delete;
  RequestContext& operator=(const RequestContext&) = delete;

  // The one of the data layer in force.
  static RequestContext& sharedInstance();
  // The one in force at each use, for a request service a screen holds: a screen may outlive its
  // application object, and what it sends later goes with the one in force then.
  static foundation::LazyService<RequestContext> inForce();

  // Both keys are "" until the system configuration hands over the edition's values: a new
  // application object starts without keys.
  void setEncryptKey(std::string key);
  const std::string& encryptKey() const { return encryptKey_; }
  void setFunKey(std::string key);
  const std::string& funKey() const { return funKey_; }

  // The session every request asks for its login token and device token, and tells of a session
  // signed in elsewhere; installed by the composition root. Without one a request goes out as a
  // signed-out one (no `auth`, an empty `tvsysid`).
  void setSession(std::shared_ptr<RequestSession> session);
  const std::shared_ptr<RequestSession>& session() const { return session_; }

  // The session's login token; none without a session, as when nobody is signed in.
  std::optional<std::string> sessionAuth() const;
  // The token a request with these parameters goes out with: the caller's own `auth`, else the
  // session's.
  std::optional<std::string> sentAuth(const Json& info) const;
  // What a reply tells the session, before the caller hears it: one of the reserved codes that it
  // was signed in elsewhere; "请先登录" to a request sent with its own token (`sent`) that the
  // servers forgot it. A request sent with another token (the login's own `auth`, or a session
  // since replaced) says nothing about the session held now.
  void tellSession(const ResponseModel& response, const std::optional<std::string>& sent) const;
  // Only the first of those, for a reply whose request carried no token of its own.
  void tellSessionIfEndedElsewhere(const ResponseModel& response) const;

  ConfigService& config() const { return *config_; }
  LocationService& location() const { return *location_; }

 private:
  foundation::LazyService<ConfigService> config_;
  foundation::LazyService<LocationService> location_;
  std::string encryptKey_;
  std::string funKey_;
  std::shared_ptr<RequestSession> session_;
};
