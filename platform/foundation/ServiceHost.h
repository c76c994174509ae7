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
// use (its `sharedInstance()` asks the current host).
//
// The application's own services are declared to the host up front, in the order they depend on
// each other (the composition root's list, app/program/AppServices.cpp): those end first, in the
// reverse of that order, whenever each was made; then everything else the host holds (the
// platform's services, and the small tables and hook slots of the application), last made first.
// A declared service that asks, while it is made, for a declared one listed after it is an order
// fault: it would outlive what it uses. So is a service that something asks for again after it has
// ended, while the host ends. Each fault is said in the log and counted (tests fail on it).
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

  // How many order faults (see above) the process has seen: a process's, like the late calls.
  static uint64_t orderFaults();

  // Declares T as the next of the application's services in the order they depend on each other:
  // each may use, while it is made and while it ends, only those declared before it.
  template <class T>
  void declare() {
    std::lock_guard lock(mutex_);
    declareType(typeid(T));
  }

  // The host's service of type T, made by `make` (answering a std::unique_ptr<T>) on the first request.
  template <class T, class Make>
  T& service(Make&& make) {
    std::lock_guard lock(mutex_);
    checkOrder(typeid(T));
    if (void* found = find(typeid(T))) return *static_cast<T*>(found);
    Making making(*this, typeid(T));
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
  // The declared service being made, for the order check, while its constructor runs.
  class Making {
   public:
    Making(ServiceHost& host, std::type_index type);
    ~Making();

   private:
    ServiceHost& host_;
    bool declared_;
  };

  void* find(std::type_index type) const;
  void add(std::type_index type, void* object, void (*destroy)(void*));
  void declareType(std::type_index type);
  // The place of a declared type in the order, -1 for a type not declared.
  int rank(std::type_index type) const;
  void checkOrder(std::type_index asked) const;
  // The entry to end next: the last declared one made, else the last one made.
  size_t nextToEnd() const;

  // Recursive: a service's constructor asks for the services it uses, which are made meanwhile.
  mutable std::recursive_mutex mutex_;
  std::vector<Entry> entries_;
  std::vector<std::type_index> declared_;  // under mutex_
  // The declared services whose constructors are running, innermost last; under mutex_.
  std::vector<std::type_index> making_;
  // What has ended, while the host ends; under mutex_.
  std::vector<std::type_index> ended_;
  ServiceHost* previous_ = nullptr;
  // What the ties hold weakly; dropped as the host starts to end.
  std::shared_ptr<const void> alive_ = std::make_shared<char>(0);  // under mutex_
  bool ending_ = false;                                            // under mutex_
  bool installed_ = true;                                          // false for the stand-in, which is no host in force
};

}  // namespace foundation
