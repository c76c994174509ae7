#include "platform/foundation/ServiceHost.h"

#include "platform/foundation/Logger.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

namespace foundation {

namespace {
// The one pointer the whole application reaches its services through: the process's, since it
// names which application object is in force.
std::atomic<ServiceHost*> g_currentHost{nullptr};
// Calls made when no application object was in force; the process's for the same reason.
std::atomic<uint64_t> g_callsOutsideAnyHost{0};
// Services made using one listed after them, or asked for after their end; the process's, so a
// test sees those of an application object that has ended.
std::atomic<uint64_t> g_orderFaults{0};

void orderFault(const std::string& what) {
  g_orderFaults.fetch_add(1);
  log::error(what);
}

// A type's name as its code spells it ("RegionTables", not the compiler's "12RegionTables"), for
// the log: made only when something is said, since a service is asked for by the mangled name.
std::string readable(const char* mangled) {
  int status = 0;
  char* raw = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : mangled;
  std::free(raw);
  return name;
}
}  // namespace

ServiceHost::ServiceHost() : previous_(g_currentHost.exchange(this)) {}

ServiceHost::ServiceHost(StandIn) : installed_(false) {}

ServiceHost::~ServiceHost() {
  // The typed services have ended with their classes; a stand-in's never end.
  endServicesFrom(0);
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
  notInForce(nullptr, typeid(ServiceHost));
  // Never ended: a late caller may still hold what it got when the process ends.
  static ServiceHost* standIn = new ServiceHost(StandIn{});
  return *standIn;
}

namespace {
// Set once the program's application object has been made: a function of the program's code, not
// state of a run.
std::atomic<ServiceHost& (*)()> g_wholeStandIn{nullptr};
std::atomic<const std::type_info*> g_wholeType{nullptr};
}  // namespace

void ServiceHost::setWholeStandIn(ServiceHost& (*make)(), const std::type_info& whole) {
  g_wholeType.store(&whole);
  g_wholeStandIn.store(make);
}

bool ServiceHost::isWhole(const ServiceHost& host) {
  // While a class's destructor runs, the object's type is that class's: below the whole, once the
  // whole's own part has ended.
  const std::type_info* whole = g_wholeType.load();
  return whole && typeid(host) == *whole;
}

ServiceHost& ServiceHost::wholeStandIn() {
  if (auto* make = g_wholeStandIn.load()) return make();
  // Asked for before any application object was made: nothing can answer the services.
  log::error("a service was asked for before any application object was made");
  std::abort();
}

void ServiceHost::notInForce(ServiceHost* host, const std::type_info& part) {
  if (host) {
    std::lock_guard lock(host->mutex_);
    if (host->ending_) {
      orderFault("the services " + readable(part.name()) + " were asked for after they had ended");
      return;
    }
  }
  // Said the first hundred times only, so a late thread that keeps asking does not flood the log;
  // the count goes on.
  constexpr uint64_t kSaidAtMost = 100;
  if (g_callsOutsideAnyHost.fetch_add(1) >= kSaidAtMost) return;
  if (host)
    log::error("the services " + readable(part.name()) +
               " were asked for from an application object that has none of them");
  else
    log::error("a service was asked for with no application object in force (after its end?)");
}

WeakRef<ServiceHost> ServiceHost::tie() {
  ServiceHost* host = inForce();
  if (!host) {
    // The process's: never ended.
    static const auto* const process = new AliveToken<ServiceHost>(nullptr);
    return process->ref();
  }
  std::lock_guard lock(host->mutex_);
  return host->alive_.ref();
}

ServiceHost* ServiceHost::inForce() { return g_currentHost.load(); }

uint64_t ServiceHost::callsOutsideAnyHost() { return g_callsOutsideAnyHost.load(); }

uint64_t ServiceHost::orderFaults() { return g_orderFaults.load(); }

void ServiceHost::startEnding() {
  std::lock_guard lock(mutex_);
  ending_ = true;
  alive_.end();
}

void ServiceHost::endServicesFrom(size_t first) {
  startEnding();
  for (;;) {
    ServiceSlotBase* next = nullptr;
    {
      std::lock_guard lock(mutex_);
      for (size_t i = slots_.size(); i-- > first;)
        if (slots_[i]->object_) {
          next = slots_[i];
          break;
        }
    }
    if (!next) break;
    next->endNow();
  }
}

size_t ServiceHost::servicesListed() const {
  std::lock_guard lock(mutex_);
  return slots_.size();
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
  if (ending_) log::error("a service was made while its application object ended: " + readable(type.name()));
  if (!installed_) log::error("a service was made with no application object in force: " + readable(type.name()));
  entries_.push_back(Entry{type, object, destroy});
}

ServiceSlotBase::ServiceSlotBase(ServiceHost& host) : host_(host) {
  std::lock_guard lock(host_.mutex_);
  rank_ = host_.slots_.size();
  host_.slots_.push_back(this);
}

ServiceSlotBase::~ServiceSlotBase() {
  endNow();
  // Slots go in the reverse of their making, as members do.
  std::lock_guard lock(host_.mutex_);
  std::erase(host_.slots_, this);
}

void* ServiceSlotBase::asked(const char* name) {
  name_ = name;
  if (!host_.making_.empty() && rank_ > host_.making_.back())
    orderFault("the service " + readable(host_.slots_[host_.making_.back()]->name_) + " uses, while it is made, " +
               readable(name) + ", which is listed after it and would end before it");
  if (object_) return object_;
  if (ended_)
    orderFault("the service " + readable(name) + " was asked for again after it had ended");
  else if (host_.ending_)
    log::error("a service was made while its application object ended: " + readable(name));
  if (!host_.installed_) log::error("a service was made with no application object in force: " + readable(name));
  return nullptr;
}

ServiceSlotBase::Making::Making(ServiceSlotBase& slot) : slot_(slot) { slot_.host_.making_.push_back(slot_.rank_); }

ServiceSlotBase::Making::~Making() { slot_.host_.making_.pop_back(); }

void ServiceSlotBase::keep(void* object, void (*destroy)(void*)) {
  object_ = object;
  destroy_ = destroy;
}

void* ServiceSlotBase::existingObject() const {
  std::lock_guard lock(host_.mutex_);
  return object_;
}

void ServiceSlotBase::endNow() {
  void* ending = nullptr;
  void (*destroy)(void*) = nullptr;
  {
    std::lock_guard lock(host_.mutex_);
    ending = object_;
    destroy = destroy_;
  }
  if (!ending) return;
  destroy(ending);
  std::lock_guard lock(host_.mutex_);
  object_ = nullptr;
  destroy_ = nullptr;
  ended_ = true;
}

}  // namespace foundation
