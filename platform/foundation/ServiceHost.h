#pragma once

#include "platform/foundation/WeakRef.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace foundation {

class ServiceSlotBase;

// The application object: it owns the services of one run of the application. The program's start
// makes one and ends it at termination; each test case makes its own, so a case starts with
// services that know nothing of the case before. The host in force is the one every
// `sharedInstance()` and `shared()` answers from.
//
// The application's own services are typed members (ServiceSlot) of the classes the application
// derives from this one, one class per layer (the program's AppServices, app/program/AppServices.h):
// the members' order is the order the services depend on each other, each is made on its first use,
// and they end in the reverse of that order, the highest layer's first, whenever each was made.
// A service that asks, while it is made, for one listed after it is an order fault: it would
// outlive what it uses. So is one that something asks for again after it has ended. Each fault is
// said in the log and counted (tests fail on it).
//
// What lives below the application (the platform's stand-ins for the phone: the screens of
// ui::Application, the keyboard, the picture loader, sound, the notification centre, …) is held
// here by type instead, made on first use too, and ends after the application's services, last
// made first: the platform cannot name the application's types.
//
// Screens end with their application object: the composition root closes them before the services
// end, and what they ask for as they go (the notification centre, the application) is still there.
// One that something still holds then (a timer, a reply, a delegate) is a fault the composition
// root says (ui::liveScreens(); tests fail on it). What legitimately comes back after the end (a
// reply, a deferred call, a worker thread's hand-back) holds a tie() and does nothing once it no
// longer holds; reaching the host without one is the late call below.
class ServiceHost {
 public:
  // The new host is the current one until it ends; the one that was current before comes back then.
  ServiceHost();
  virtual ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // The host in force. Code that runs outside any application object on purpose (a benchmark, a
  // tool) makes one of its own. A call when none is in force (a late answer that held no tie(), a
  // screen something kept past the end of its application object) is a fault: it is said in the log as an error, and
  // counted; the caller gets a stand-in whose services nothing else reaches, each one made said too.
  static ServiceHost& current();
  // How many times the process has asked for the host when none was in force. It is the
  // process's, not a host's: it counts what happens outside every one of them.
  static uint64_t callsOutsideAnyHost();

  // How many order faults (see above) the process has seen: a process's, like the late calls.
  static uint64_t orderFaults();

  // The typed services object of kind Part (a layer's class of the application's services) in
  // force. With none in force, or one that is no Part (a bare host, or one whose higher layers have
  // already ended), the fault is said and counted as `current()` does, and the caller gets a
  // stand-in Part that is never ended.
  //
  // A Part whose services a higher layer makes (one that names them, as the screens' services the
  // program assembles, but cannot make them) is abstract: its stand-in is the whole application's
  // (see setWholeStandIn).
  //
  // While the object ends, its layers end from the top: once the whole application's class has
  // ended, an abstract Part's accessors would reach no code (a pure virtual call), so from then on
  // such a Part is answered as one that has ended.
  template <class Part>
  static Part& currentAs() {
    ServiceHost* host = inForce();
    if (auto* part = dynamic_cast<Part*>(host)) {
      if constexpr (!std::is_abstract_v<Part>) return *part;
      if (isWhole(*host)) return *part;
    }
    notInForce(host, typeid(Part));
    if constexpr (std::is_abstract_v<Part>) {
      return dynamic_cast<Part&>(wholeStandIn());
    } else {
      static Part* const standIn = new Part(StandIn{});
      return *standIn;
    }
  }
  // What makes the stand-in of the whole application (its most derived class `whole`, made once,
  // never ended), for the abstract Parts above: the program's application object gives it as it
  // is made.
  static void setWholeStandIn(ServiceHost& (*make)(), const std::type_info& whole);

  // The host's platform service of type T, made by `make` (answering a std::unique_ptr<T>) on the
  // first request.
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

  // The platform service of type T when it has been made, null otherwise: for a caller that must
  // not make one.
  template <class T>
  T* existing() {
    std::lock_guard lock(mutex_);
    return static_cast<T*>(find(typeid(T)));
  }

  // How many platform services the host holds now.
  size_t size() const;

  // What a reply or a deferred call keeps of the application object it was started under, so that
  // when it comes back after that object has ended it does nothing, rather than asking for services
  // when none is in force, or, worse, reaching the services of a later application object. It stops
  // holding as the host starts to end. Made on the main thread; one made when no host is in force
  // refers to the process, which outlives every answer, and always holds.
  static WeakRef<ServiceHost> tie();

 protected:
  // For a stand-in: a host that is never in force.
  struct StandIn {};
  explicit ServiceHost(StandIn);

  // Ends the typed services listed from `first` on (a layer's own: the count of those listed before
  // its first), the last listed first, whenever each was made; a service its end makes anew is ended
  // next. A layer's destructor calls it, so a layer's services end before the layer's below.
  // The first call starts the host's end: ties stop holding from then on.
  void endServicesFrom(size_t first);
  // How many typed services the host's classes have listed so far.
  size_t servicesListed() const;

 private:
  friend class ServiceSlotBase;

  static ServiceHost* inForce();
  static ServiceHost& wholeStandIn();
  // Whether the host is still of the whole application's class (not yet ended down to a layer).
  static bool isWhole(const ServiceHost& host);
  static void notInForce(ServiceHost* host, const std::type_info& part);

  struct Entry {
    std::type_index type;
    void* object;
    void (*destroy)(void*);
  };

  void* find(std::type_index type) const;
  void add(std::type_index type, void* object, void (*destroy)(void*));
  void startEnding();

  // Recursive: a service's constructor asks for the services it uses, which are made meanwhile.
  mutable std::recursive_mutex mutex_;
  std::vector<Entry> entries_;
  // The typed services in the order they are listed (their slots register as they are made).
  std::vector<ServiceSlotBase*> slots_;  // under mutex_
  // The places of the typed services whose constructors are running, innermost last; under mutex_.
  std::vector<size_t> making_;
  ServiceHost* previous_ = nullptr;
  // What the ties refer to; ended as the host starts to end.
  AliveToken<ServiceHost> alive_{this};  // under mutex_
  bool ending_ = false;                  // under mutex_
  bool installed_ = true;                // false for a stand-in, which is no host in force
};

// What a typed services object holds of one service; see ServiceSlot. Nothing here depends on the
// service's type, which a class that lists the slot may know only by name.
class ServiceSlotBase {
 public:
  ServiceSlotBase(const ServiceSlotBase&) = delete;
  ServiceSlotBase& operator=(const ServiceSlotBase&) = delete;

 protected:
  explicit ServiceSlotBase(ServiceHost& host);
  // One made again after its end (a fault, said when it was made) ends here at the latest.
  ~ServiceSlotBase();

  std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(host_.mutex_); }
  // Under the lock, before answering: the order check (the service being made may use only those
  // listed before it), and whether the service is asked for again after its end. Answers the
  // service, null when it is to be made.
  void* asked(const char* name);
  // Under the lock, around the service's constructor.
  class Making {
   public:
    explicit Making(ServiceSlotBase& slot);
    ~Making();
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;

   private:
    ServiceSlotBase& slot_;
  };
  // Under the lock: the service made.
  void keep(void* object, void (*destroy)(void*));
  void* existingObject() const;

 private:
  friend class ServiceHost;
  // Ends the object now (not under the lock: its end may wait for a thread that asks for a service;
  // while it ends it is still answered, so what its destructor calls still reaches it).
  void endNow();

  ServiceHost& host_;
  size_t rank_;
  const char* name_ = "";             // the type's, once asked for
  void* object_ = nullptr;            // under the lock
  void (*destroy_)(void*) = nullptr;  // under the lock
  bool ended_ = false;                // under the lock
};

// One of the application's services, a member of a typed services object: made on its first use by
// the object's accessor, with what the object hands its constructor; ended by the object in the
// reverse of the members' order.
template <class T>
class ServiceSlot final : public ServiceSlotBase {
 public:
  explicit ServiceSlot(ServiceHost& host) : ServiceSlotBase(host) {}

  // The service, made by `make` (answering a std::unique_ptr<T>) on the first request.
  template <class Make>
  T& get(Make&& make) {
    auto held = lock();
    if (void* found = asked(typeid(T).name())) return *static_cast<T*>(found);
    T* made = nullptr;
    {
      Making making(*this);
      made = make().release();
    }
    keep(made, [](void* p) { delete static_cast<T*>(p); });
    return *made;
  }

  // The service when it has been made and has not ended, null otherwise.
  T* existing() const { return static_cast<T*>(existingObject()); }
};

}  // namespace foundation
