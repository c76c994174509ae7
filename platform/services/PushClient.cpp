#include "platform/services/PushClient.h"

#include "platform/foundation/RunLoop.h"

namespace services {

PushClient& PushClient::shared() {
  static PushClient instance;
  return instance;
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
  received_.push_back(std::move(payload));
  while (received_.size() > kReceivedKept) received_.pop_front();
}

void PushClient::setTags(std::set<std::string> tags, TagsCallback callback) {
  tagRequests_.push_back(tags);
  int code = tagsResultCode_;
  foundation::RunLoop::main().post([this, code, tags = std::move(tags), callback = std::move(callback)] {
    if (code == kTagsApplied) tags_ = tags;
    if (callback) callback(code, tags, std::nullopt);
  });
}

void PushClient::reset() { *this = PushClient(); }

}  // namespace services
