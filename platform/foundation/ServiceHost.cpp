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
// Declared services made using one declared after them; the process's, so a test sees those of
// an application object that has ended.
std::atomic<uint64_t> g_orderFaults{0};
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
      last = entries_[nextToEnd()];
    }
    last.destroy(last.object);
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.object == last.object; });
    ended_.push_back(last.type);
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

uint64_t ServiceHost::orderFaults() { return g_orderFaults.load(); }

void ServiceHost::declareType(std::type_index type) {
  if (rank(type) >= 0) return;
  declared_.push_back(type);
}

int ServiceHost::rank(std::type_index type) const {
  auto it = std::find(declared_.begin(), declared_.end(), type);
  return it == declared_.end() ? -1 : static_cast<int>(it - declared_.begin());
}

void ServiceHost::checkOrder(std::type_index asked) const {
  if (making_.empty()) return;
  const int askedRank = rank(asked);
  if (askedRank <= rank(making_.back())) return;
  g_orderFaults.fetch_add(1);
  log::error(std::string("the service ") + making_.back().name() + " uses, while it is made, " + asked.name() +
             ", which is declared after it and would end before it");
}

// Only declared services are followed: what a platform service or a table uses while it is made
// ends after every declared one anyway.
ServiceHost::Making::Making(ServiceHost& host, std::type_index type) : host_(host), declared_(host.rank(type) >= 0) {
  if (declared_) host_.making_.push_back(type);
}

ServiceHost::Making::~Making() {
  if (declared_) host_.making_.pop_back();
}

size_t ServiceHost::nextToEnd() const {
  size_t chosen = entries_.size() - 1;
  int chosenRank = -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const int r = rank(entries_[i].type);
    if (r > chosenRank) {
      chosen = i;
      chosenRank = r;
    }
  }
  return chosen;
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
  if (ending_) {
    // One made for the first time now ends next, which is no fault; one made again after it ended
    // was asked for by one that should have ended before it.
    const bool again = std::find(ended_.begin(), ended_.end(), type) != ended_.end();
    if (again) g_orderFaults.fetch_add(1);
    log::error(std::string("a service was made while its application object ended") + (again ? ", again: " : ": ") +
               type.name());
  }
  if (!installed_) log::error(std::string("a service was made with no application object in force: ") + type.name());
  entries_.push_back(Entry{type, object, destroy});
}

}  // namespace foundation
