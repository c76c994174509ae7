/*
 * Registers the active platforms and queues shares until their results are delivered. Results go
 * to the oldest share first, whatever its platform, and handlers run from the main run loop, not
 * inside share() or deliverResult().
 */
#include "platform/services/ShareClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"

#include <memory>

namespace services {

// Made by the application object, as the phone gives each application its own.
ShareClient& ShareClient::shared() {
  return foundation::ServiceHost::current().service<ShareClient>(
      [] { return std::unique_ptr<ShareClient>(new ShareClient()); });
}

void ShareClient::registerApp(std::string appKey, std::vector<int> activePlatforms, ImportHandler onImport,
                              ConfigurationHandler onConfiguration) {
  registered_ = true;
  appKey_ = std::move(appKey);
  activePlatforms_ = std::move(activePlatforms);
  // Cleared before the loop, since onImport may connect native clients that must survive it; a
  // second registration starts afresh.
  nativeClients_.clear();
  configurations_.clear();
  for (int platform : activePlatforms_) {
    if (onImport) onImport(platform);
    if (onConfiguration) {
      Json credentials = onConfiguration(platform);
      // A platform with null credentials gets no entry at all.
      if (!credentials.is_null()) configurations_[platform] = std::move(credentials);
    }
  }
}

void ShareClient::share(int platform, Json parameters, StateHandler onStateChanged) {
  // With no programs_ set, the share is queued; a refused one never enters the queue.
  if (programs_ && !programs_(platform)) {
    foundation::RunLoop::main().post([handler = std::move(onStateChanged)] {
      if (handler) handler(State::NoProgram, {});
    });
    return;
  }
  pending_.push_back(Share{platform, std::move(parameters), std::move(onStateChanged)});
}

bool ShareClient::deliverResult(State state, const std::string& error) {
  if (pending_.empty()) return false;
  // Copied, not moved: after Begin the share stays queued and needs its handler again. Begin then
  // Success calls it twice, and only Success removes the share.
  StateHandler handler = pending_.front().onStateChanged;
  if (state != State::Begin) pending_.pop_front();
  foundation::RunLoop::main().post([handler = std::move(handler), state, error] {
    if (handler) handler(state, error);
  });
  return true;
}

}  // namespace services
