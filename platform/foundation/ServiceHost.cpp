#include "platform/foundation/ServiceHost.h"

#include "platform/foundation/Logger.h"

#include <algorithm>
#include <atomic>

namespace foundation {

namespace {
// The one pointer the whole application reaches its services through: the process's, since it
// names which application object is in force.
std::atomic<ServiceHost*> g_currentHost{nullptr};
// Calls made when no application object was in force; the process's for the same reason.
std::atomic<uint64_t> g_callsOutsideAnyHost{0};
}  // namespace

ServiceHost::ServiceHost() : previous_(g_currentHost.exchange(this)) {}

ServiceHost::ServiceHost(StandIn) : installed_(false) {}

ServiceHost::~ServiceHost() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    alive_.reset();
  }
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
  // Said the first hundred times only, so a late thread that keeps asking does not flood the log;
  // the count goes on.
  constexpr uint64_t kSaidAtMost = 100;
  if (g_callsOutsideAnyHost.fetch_add(1) < kSaidAtMost)
    log::error("a service was asked for with no application object in force (after its end?)");
  // Never ended: a late caller may still hold what it got when the process ends.
  static ServiceHost* standIn = new ServiceHost(StandIn{});
  return *standIn;
}

ServiceHost::Tie::Tie() {
  ServiceHost* host = inForce();
  if (!host) return;
  std::lock_guard lock(host->mutex_);
  alive_ = host->alive_;
  bound_ = true;
}

bool ServiceHost::Tie::holds() const { return !bound_ || !alive_.expired(); }

ServiceHost* ServiceHost::inForce() { return g_currentHost.load(); }

uint64_t ServiceHost::callsOutsideAnyHost() { return g_callsOutsideAnyHost.load(); }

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
  if (!installed_) log::error(std::string("a service was made with no application object in force: ") + type.name());
  entries_.push_back(Entry{type, object, destroy});
}

}  // namespace foundation
