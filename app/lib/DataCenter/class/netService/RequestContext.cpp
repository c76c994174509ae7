/*
 * Holds the signing keys and the session that requests share, picks the token a request carries,
 * and passes what a reply's code means on to the session. The token given by sentAuth() is meant
 * to come back as `sent` in tellSession(), which compares it with the session's token at the time
 * of the reply.
 */
#include "lib/DataCenter/class/netService/RequestContext.h"

#include "lib/DataCenter/ResponseModel.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/ThreadCheck.h"

#include <utility>

RequestContext::RequestContext(foundation::LazyService<ConfigService> config,
                               foundation::LazyService<LocationService> location)
    : config_(std::move(config)), location_(std::move(location)) {}

void RequestContext::setEncryptKey(std::string key) {
  MAIN_THREAD_ONLY();
  encryptKey_ = std::move(key);
}

void RequestContext::setFunKey(std::string key) {
  MAIN_THREAD_ONLY();
  funKey_ = std::move(key);
}

void RequestContext::setSession(std::shared_ptr<RequestSession> session) {
  MAIN_THREAD_ONLY();
  session_ = std::move(session);
}

std::optional<std::string> RequestContext::sessionAuth() const { return session_ ? session_->auth() : std::nullopt; }

std::optional<std::string> RequestContext::sentAuth(const Json& info) const {
  // A present `auth` that is not a string gives none; it does not fall back to the session's
  // token.
  if (info.is_object() && info.contains("auth"))
    return info["auth"].is_string() ? std::optional(info["auth"].get<std::string>()) : std::nullopt;
  return sessionAuth();
}

void RequestContext::tellSessionIfEndedElsewhere(const ResponseModel& response) const {
  if (!RequestSession::isEndedElsewhere(response.code())) return;
  // Held for the call: what it sets off may install another session.
  if (auto session = session_) {
    session->endedElsewhere();
    return;
  }
  foundation::log::info("the reply says the session was signed in elsewhere; no session is installed to end");
}

void RequestContext::tellSession(const ResponseModel& response, const std::optional<std::string>& sent) const {
  tellSessionIfEndedElsewhere(response);
  if (response.code() != RequestSession::kNotSignedIn || !sent) return;
  auto session = session_;
  // A request sent with "A" whose reply comes after the session's token became "B" stops here, so
  // the new login is not ended by old news.
  if (!session || session->auth() != sent) return;
  session->forgottenByServer();
}
