/*
 * Builds the request that trades an old stream address for a new one and sorts the reply into one
 * of two blocks. The source picks both the action and the parameter key, so the two switches must
 * stay in step.
 */
#include "lib/DataCenter/class/netService/StreamAddressRequest.h"

#include "lib/DataCenter/ResponseModel.h"
#include "platform/foundation/Json.h"

namespace {

const char* actionOf(StreamAddressRequest::Source source) {
  switch (source) {
    case StreamAddressRequest::Source::Replay: return StreamAddressRequest::kReplayAction;
    case StreamAddressRequest::Source::Live: return StreamAddressRequest::kLiveAction;
    case StreamAddressRequest::Source::Video: break;
  }
  return StreamAddressRequest::kVideoAction;
}

// Each action names the old address by its own key; an on-demand item's carries no `type`.
Json parametersOf(StreamAddressRequest::Source source, const std::string& address) {
  switch (source) {
    case StreamAddressRequest::Source::Replay: return {{"hfurl", address}, {"type", "1"}};
    case StreamAddressRequest::Source::Live: return {{"liveurl", address}, {"type", "1"}};
    case StreamAddressRequest::Source::Video: break;
  }
  return {{"videourl", address}};
}

}  // namespace

void StreamAddressRequest::send(NetService& net, Source source, const std::string& address, AddressBlock fresh,
                                NetService::ErrorBlock failed) {
  // `failed` is copied into the reply block and handed over again as the error block, so refusals,
  // unusable replies and transport failures reach the same caller.
  net.requestWithInfo(
      parametersOf(source, address), actionOf(source), "POST",
      [fresh = std::move(fresh), failed](const ResponseModel& response) {
        const Json& data = response.data();
        // The code is judged before the data: a refusal is reported as such even if it carries a
        // `url`.
        if (response.code() != 0) return failed(response.refusalText());
        if (!data.is_object() || !data.contains("url") || !data["url"].is_string())
          return failed(response.failureText());
        fresh(data["url"].get<std::string>());
      },
      failed);
}
