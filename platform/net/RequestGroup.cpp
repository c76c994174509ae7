#include "platform/net/RequestGroup.h"

#include <algorithm>
#include <utility>

namespace net {

// Shared with the completions, which hold it weakly: a completion that runs after the group is
// gone forgets nothing.
struct RequestGroup::Handles {
  mutable std::mutex mutex;
  std::map<uint64_t, RequestHandle> running;
  uint64_t nextId = 1;

  uint64_t reserve() {
    std::lock_guard lock(mutex);
    return nextId++;
  }

  void keep(uint64_t id, RequestHandle handle) {
    std::lock_guard lock(mutex);
    // A request that has already answered (sent from another thread than the main loop's) is not
    // kept; its completion found nothing to forget. Nor are those the client closed without
    // running their completion (an answer after its application object ended).
    std::erase_if(running, [](const auto& entry) { return !entry.second.isRunning(); });
    if (handle.isRunning()) running.emplace(id, std::move(handle));
  }

  void forget(uint64_t id) {
    RequestHandle done;  // dropped outside the lock
    std::lock_guard lock(mutex);
    auto it = running.find(id);
    if (it == running.end()) return;
    done = std::move(it->second);
    running.erase(it);
  }
};

RequestGroup::RequestGroup() : handles_(std::make_shared<Handles>()) {}

RequestGroup::~RequestGroup() { cancelAll(); }

void RequestGroup::send(HttpClient& client, HttpRequest request, HttpClient::Completion completion) {
  const uint64_t id = handles_->reserve();
  std::weak_ptr<Handles> weak = handles_;
  RequestHandle handle =
      client.send(std::move(request), [weak, id, completion = std::move(completion)](const HttpResult& result) {
        if (auto handles = weak.lock()) handles->forget(id);
        if (completion) completion(result);
      });
  handles_->keep(id, std::move(handle));
}

size_t RequestGroup::size() const {
  std::lock_guard lock(handles_->mutex);
  return static_cast<size_t>(std::count_if(handles_->running.begin(), handles_->running.end(),
                                           [](const auto& entry) { return entry.second.isRunning(); }));
}

void RequestGroup::cancelAll() {
  std::map<uint64_t, RequestHandle> running;
  {
    std::lock_guard lock(handles_->mutex);
    running.swap(handles_->running);
  }
  // The handles end their requests as they go out of scope here, outside the lock.
}

}  // namespace net
