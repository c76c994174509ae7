#include "platform/foundation/ServiceHost.h"

#include "platform/foundation/Logger.h"

#include <algorithm>
#include <atomic>

namespace foundation {

namespace {
// The one pointer the whole application reaches its services through.
std::atomic<ServiceHost*> g_currentHost{nullptr};
}  // namespace

ServiceHost::ServiceHost() : previous_(g_currentHost.exchange(this)) {}

ServiceHost::ServiceHost(Fallback) : installed_(false) {}

ServiceHost::~ServiceHost() {
  ending_ = true;
  // Not under the lock: a service that ends may wait for a thread that asks for a service. The
  // service being ended stays findable until it has ended, so what its destructor calls still
  // reaches it; a service its destructor makes anew is ended next.
  for (;;) {
    Entry last{typeid(void), nullptr, nullptr};
    {
      std::lock_guard lock(mutex_);
      if (entries_.empty()) break;
      last = entries_.back();
    }
    last.destroy(last.object);
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.object == last.object; });
  }
  if (installed_) {
    ServiceHost* expected = this;
    g_currentHost.compare_exchange_strong(expected, previous_);
  }
}

ServiceHost& ServiceHost::current() {
  if (ServiceHost* host = g_currentHost.load()) return *host;
  static ServiceHost* outside = [] {
    log::info("services are used outside an application object: they live for the process");
    return new ServiceHost(Fallback{});
  }();
  return *outside;
}

size_t ServiceHost::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void* ServiceHost::find(std::type_index type) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.type == type; });
  return it == entries_.end() ? nullptr : it->object;
}

void ServiceHost::add(std::type_index type, void* object, void (*destroy)(void*)) {
  if (ending_) log::error(std::string("a service was made while its application object ended: ") + type.name());
  entries_.push_back(Entry{type, object, destroy});
}

}  // namespace foundation
