#include "platform/foundation/Logger.h"
#include "platform/foundation/ServiceHost.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using foundation::ServiceHost;
using foundation::ServiceSlot;

std::vector<std::string> g_ended;

// Three services where the second uses the first, as the upload service uses the task records: it
// takes it as its constructor's argument.
struct First {
  ~First() { g_ended.push_back("first"); }
  int uses = 0;
};
struct Second {
  explicit Second(First& first) { ++first.uses; }
  ~Second() { g_ended.push_back("second"); }
};
struct Third {
  ~Third() { g_ended.push_back("third"); }
};
// One the platform keeps by type, below the listed ones.
struct Unlisted {
  ~Unlisted() { g_ended.push_back("unlisted"); }
};

// An application object of the three, listed in that order.
class Three final : public ServiceHost {
 public:
  Three() = default;
  ~Three() override { endServicesFrom(0); }
  static Three& current() { return currentAs<Three>(); }

  First& first() {
    return first_.get([] { return std::make_unique<First>(); });
  }
  Second& second() {
    return second_.get([this] { return std::make_unique<Second>(first()); });
  }
  Third& third() {
    return third_.get([] { return std::make_unique<Third>(); });
  }
  First* existingFirst() { return first_.existing(); }

 private:
  friend class foundation::ServiceHost;
  explicit Three(StandIn standIn) : ServiceHost(standIn) {}

  ServiceSlot<First> first_{*this};
  ServiceSlot<Second> second_{*this};
  ServiceSlot<Third> third_{*this};
};

// The list decides the end, not the order the screens happened to ask in: listed services end in
// the reverse of the list, then the platform's.
TEST(ServiceHost, MakesEachServiceOnceOnFirstUseAndEndsThemInTheReverseOfTheListThenThePlatforms) {
  g_ended.clear();
  const uint64_t faults = ServiceHost::orderFaults();
  {
    Three host;
    host.service<Unlisted>();
    EXPECT_EQ(host.existingFirst(), nullptr);
    host.third();
    Second& made = host.second();
    EXPECT_EQ(&host.second(), &made);
    EXPECT_EQ(host.first().uses, 1);
  }
  EXPECT_EQ(g_ended, (std::vector<std::string>{"third", "second", "first", "unlisted"}));
  EXPECT_EQ(ServiceHost::orderFaults(), faults);
}

TEST(ServiceHost, ANewHostAnswersServicesOfItsOwnAndTheOneBeforeComesBackWhenItEnds) {
  Three outer;
  Three::current().first().uses = 7;
  {
    Three inner;
    EXPECT_EQ(&Three::current(), &inner);
    EXPECT_EQ(Three::current().first().uses, 0);
    EXPECT_EQ(outer.existingFirst()->uses, 7);
  }
  EXPECT_EQ(&Three::current(), &outer);
  EXPECT_EQ(Three::current().first().uses, 7);
}

// A platform service whose end asks for one that has already ended gets a new one, which ends next.
struct Late {
  ~Late() { g_ended.push_back("late"); }
};
struct Asker {
  ~Asker() {
    ServiceHost::current().service<Late>();
    g_ended.push_back("asker");
  }
};

// A service that, as it ends, starts something that would answer later.
struct TyingAtItsEnd {
  ~TyingAtItsEnd() { tieMadeAtTheEnd = ServiceHost::tie(); }
  static inline foundation::WeakRef<ServiceHost> tieMadeAtTheEnd;
};

TEST(ServiceHost, ATieHoldsOnlyWhileItsOwnHostStands) {
  foundation::WeakRef<ServiceHost> tie;
  {
    ServiceHost host;
    tie = ServiceHost::tie();
    host.service<TyingAtItsEnd>();
    EXPECT_TRUE(tie.holds());
    {
      // A host made meanwhile (a restart) does not end this one.
      ServiceHost inner;
      auto innerTie = ServiceHost::tie();
      EXPECT_TRUE(tie.holds());
      EXPECT_TRUE(innerTie.holds());
    }
    EXPECT_TRUE(tie.holds());
  }
  EXPECT_FALSE(tie.holds());
  EXPECT_FALSE(TyingAtItsEnd::tieMadeAtTheEnd.holds());
  // Nor does it hold for the host in force after its own: the case's, then a new one.
  ServiceHost later;
  EXPECT_FALSE(tie.holds());
  EXPECT_TRUE(ServiceHost::tie().holds());
}

TEST(ServiceHost, AServiceMadeWhileTheHostEndsIsEndedToo) {
  g_ended.clear();
  {
    ServiceHost host;
    host.service<Asker>();
  }
  EXPECT_EQ(g_ended, (std::vector<std::string>{"asker", "late"}));
}

// A service that uses another while it is made and as it ends, the other given by the case.
struct User {
  User() {
    if (whileMade) whileMade();
  }
  ~User() {
    if (asItEnds) asItEnds();
  }
  static inline std::function<void()> whileMade;
  static inline std::function<void()> asItEnds;
};

// An application object of two, listed in the order of its arguments.
template <class A, class B>
class Two final : public ServiceHost {
 public:
  ~Two() override { endServicesFrom(0); }
  A& a() {
    return a_.get([] { return std::make_unique<A>(); });
  }
  B& b() {
    return b_.get([] { return std::make_unique<B>(); });
  }

 private:
  ServiceSlot<A> a_{*this};
  ServiceSlot<B> b_{*this};
};

// A list that would end a service before one that uses it is caught where it shows: when the user
// is made, or when the used one is asked for again after it has ended.
TEST(ServiceHost, UsingAServiceListedLaterIsAnOrderFault) {
  struct Case {
    const char* what;
    std::function<void()> run;
    uint64_t faults;
  };
  const std::vector<Case> cases{
      {"made in order",
       [] {
         Two<First, User> host;
         User::whileMade = [&] { host.a(); };
         host.b();
       },
       0},
      {"made using one listed after it",
       [] {
         Two<User, First> host;
         User::whileMade = [&] { host.b(); };
         host.a();
       },
       1},
      {"ending using one listed before it",
       [] {
         Two<First, User> host;
         User::asItEnds = [&] { host.a(); };
         host.b();
         host.a();
       },
       0},
      {"ending using one listed before it, not made before",
       [] {
         Two<First, User> host;
         User::asItEnds = [&] { host.a(); };
         host.b();
       },
       0},
      {"ending using one that has ended",
       [] {
         Two<User, First> host;
         User::asItEnds = [&] { host.b(); };
         host.b();
         host.a();
       },
       1},
  };
  for (const auto& c : cases) {
    const uint64_t before = ServiceHost::orderFaults();
    c.run();
    User::whileMade = nullptr;
    User::asItEnds = nullptr;
    EXPECT_EQ(ServiceHost::orderFaults() - before, c.faults) << c.what;
  }
  testing_support::acknowledgeOrderFaults();
}

// The log names the services of a fault as their code spells them, never as the compiler mangles
// them ("12RegionTables"): that is what a reader of the log looks for.
TEST(ServiceHost, AFaultNamesTheServicesAsTheCodeSpellsThem) {
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string said;
  };
  const std::vector<Case> cases{
      {"made using one listed after it",
       [] {
         Two<User, Third> host;
         User::whileMade = [&] { host.b(); };
         host.a();
       },
       "the service (anonymous namespace)::User uses, while it is made, (anonymous namespace)::Third, which is "
       "listed after it"},
      {"asked for again after it had ended",
       [] {
         Two<User, Third> host;
         User::asItEnds = [&] { host.b(); };
         host.b();
         host.a();
       },
       "the service (anonymous namespace)::Third was asked for again after it had ended"},
      {"a layer asked for as its object ends",
       [] {
         Two<User, First> host;
         User::asItEnds = [] { Three::current(); };
         host.a();
       },
       "the services (anonymous namespace)::Three were asked for after they had ended"},
  };
  for (const auto& c : cases) {
    foundation::log::ScopedCapture log;
    c.run();
    User::whileMade = nullptr;
    User::asItEnds = nullptr;
    EXPECT_TRUE(log.contains(c.said)) << c.what << ": " << log.joined();
    for (const char* mangled : {typeid(User).name(), typeid(Third).name(), typeid(Three).name()})
      EXPECT_FALSE(log.contains(mangled)) << c.what << ": " << log.joined();
  }
  testing_support::acknowledgeOrderFaults();
}

}  // namespace
