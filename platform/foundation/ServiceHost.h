#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace foundation {

// The application object: it owns the application's services for one run of the application.
// The program's start makes one and ends it at termination; each test case makes its own, so a
// case starts with services that know nothing of the case before. A service is made on its first
// use (its `sharedInstance()` asks the current host) and the host ends its services in the reverse
// order of their making, so a service ends before those it used while it was made.
//
// It lives this low because the data layer's services are reached from every layer above, and
// no layer may include the program that makes the host.
class ServiceHost {
 public:
  // The new host is the current one until it ends; the one that was current before comes back then.
  ServiceHost();
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // The host in force. Code that runs outside any application object on purpose (a benchmark, a
  // tool) makes one of its own. A call when none is in force (a late answer after the application
  // object has ended) is a fault: it is said in the log as an error, and counted; the caller gets a
  // stand-in whose services nothing else reaches, each one made said too.
  static ServiceHost& current();
  // How many times the process has asked for the host when none was in force. It is the
  // process's, not a host's: it counts what happens outside every one of them.
  static uint64_t callsOutsideAnyHost();

  // The host's service of type T, made by `make` (answering a std::unique_ptr<T>) on the first request.
  template <class T, class Make>
  T& service(Make&& make) {
    std::lock_guard lock(mutex_);
    if (void* found = find(typeid(T))) return *static_cast<T*>(found);
    std::unique_ptr<T> made = make();
    T* object = made.get();
    add(typeid(T), made.release(), [](void* p) { delete static_cast<T*>(p); });
    return *object;
  }
  // The same for a service made by its public default constructor.
  template <class T>
  T& service() {
    return service<T>([] { return std::make_unique<T>(); });
  }

  // The service of type T when it has been made, null otherwise: for a caller that must not make one.
  template <class T>
  T* existing() {
    std::lock_guard lock(mutex_);
    return static_cast<T*>(find(typeid(T)));
  }

  // The same on the host in force, null with none in force: what a screen or session asks as it
  // goes, after its application object may have ended, is no fault.
  template <class T>
  static T* existingInForce() {
    ServiceHost* host = inForce();
    return host ? host->existing<T>() : nullptr;
  }

  // How many services the host holds now.
  size_t size() const;

  // What a reply or a deferred call keeps of the application object it was started under, so that
  // when it comes back after that object has ended it does nothing, rather than asking for services
  // when none is in force, or, worse, reaching the services of a later application object. Made on
  // the main thread; one made when no host is in force ties to nothing and always holds.
  class Tie {
   public:
    Tie();
    // Whether the application object it was made under is still whole (not ending, not ended).
    bool holds() const;

   private:
    std::weak_ptr<const void> alive_;
    bool bound_ = false;
  };

 private:
  static ServiceHost* inForce();

  struct StandIn {};
  explicit ServiceHost(StandIn);

  struct Entry {
    std::type_index type;
    void* object;
    void (*destroy)(void*);
  };
  void* find(std::type_index type) const;
  void add(std::type_index type, void* object, void (*destroy)(void*));

  // Recursive: a service's constructor asks for the services it uses, which are made meanwhile.
  mutable std::recursive_mutex mutex_;
  std::vector<Entry> entries_;
  ServiceHost* previous_ = nullptr;
  // What the ties hold weakly; dropped as the host starts to end.
  std::shared_ptr<const void> alive_ = std::make_shared<char>(0);  // under mutex_
  bool ending_ = false;                                            // under mutex_
  bool installed_ = true;                                          // false for the stand-in, which is no host in force
};

}  // namespace foundation
