/*
 * Stores what the application registers and answers tag requests on the main run loop. A request
 * is recorded at once, but the held tag set changes only when its answer runs.
 */
#include "platform/services/PushClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"

#include <memory>

namespace services {

// Made by the application object, as the phone gives each application its own.
PushClient& PushClient::shared() {
  return foundation::ServiceHost::current().service<PushClient>(
      [] { return std::unique_ptr<PushClient>(new PushClient()); });
}

void PushClient::setup(Json launchOptions, std::string appKey, std::string channel, bool production) {
  setUp_ = true;
  launchOptions_ = std::move(launchOptions);
  appKey_ = std::move(appKey);
  channel_ = std::move(channel);
  production_ = production;
}

void PushClient::handleRemoteNotification(Json payload) {
  ++receivedCount_;
  // Past eight payloads the oldest goes: after nine, the count is 9 and the first is gone.
  received_.push_back(std::move(payload));
  while (received_.size() > kReceivedKept) received_.pop_front();
}

void PushClient::setTags(std::set<std::string> tags, TagsCallback callback) {
  // Copied here because the set itself is moved into the task below.
  tagRequests_.push_back(tags);
  // Read now, so changing the result code later does not alter an answer already on its way.
  int code = tagsResultCode_;
  foundation::RunLoop::main().post(
      [alive = alive_.ref(), code, tags = std::move(tags), callback = std::move(callback)] {
        auto* self = alive.get();
        if (!self) return;
        // Updated before the callback, which therefore sees the new set through tags().
        if (code == kTagsApplied) self->tags_ = tags;
        if (callback) callback(code, tags, std::nullopt);
      });
}

}  // namespace services
