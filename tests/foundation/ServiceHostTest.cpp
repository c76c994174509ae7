#include "platform/foundation/ServiceHost.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using foundation::ServiceHost;

std::vector<std::string> g_ended;

// Three services where the second uses the first while it is made, as the upload service uses the
// session store.
struct First {
  ~First() { g_ended.push_back("first"); }
  int uses = 0;
};
struct Second {
  Second() {
    ++ServiceHost::current().service<First>([] { return std::make_unique<First>(); }).uses;
  }
  ~Second() { g_ended.push_back("second"); }
};
struct Third {
  ~Third() { g_ended.push_back("third"); }
};

First& first() {
  return ServiceHost::current().service<First>([] { return std::make_unique<First>(); });
}
Second& second() {
  return ServiceHost::current().service<Second>([] { return std::make_unique<Second>(); });
}
Third& third() {
  return ServiceHost::current().service<Third>([] { return std::make_unique<Third>(); });
}

TEST(ServiceHost, MakesEachServiceOnceOnFirstUseAndEndsThemLastMadeFirst) {
  g_ended.clear();
  {
    ServiceHost host;
    EXPECT_EQ(host.size(), 0u);
    Second& made = second();
    EXPECT_EQ(&second(), &made);
    EXPECT_EQ(first().uses, 1);
    third();
    EXPECT_EQ(host.size(), 3u);
  }
  EXPECT_EQ(g_ended, (std::vector<std::string>{"third", "second", "first"}));
}

TEST(ServiceHost, ANewHostAnswersServicesOfItsOwnAndTheOneBeforeComesBackWhenItEnds) {
  ServiceHost outer;
  first().uses = 7;
  {
    ServiceHost inner;
    EXPECT_EQ(&ServiceHost::current(), &inner);
    EXPECT_EQ(first().uses, 0);
    EXPECT_EQ(outer.existing<First>()->uses, 7);
  }
  EXPECT_EQ(&ServiceHost::current(), &outer);
  EXPECT_EQ(first().uses, 7);
  EXPECT_EQ(outer.existing<Third>(), nullptr);
}

// A service whose end asks for one that has already ended gets a new one, which ends next.
struct Late {
  ~Late() { g_ended.push_back("late"); }
};
struct Asker {
  ~Asker() {
    ServiceHost::current().service<Late>([] { return std::make_unique<Late>(); });
    g_ended.push_back("asker");
  }
};

// A service that, as it ends, starts something that would answer later.
struct TyingAtItsEnd {
  ~TyingAtItsEnd() { tieMadeAtTheEnd = std::make_unique<ServiceHost::Tie>(); }
  static inline std::unique_ptr<ServiceHost::Tie> tieMadeAtTheEnd;
};

TEST(ServiceHost, ATieHoldsOnlyWhileItsOwnHostStands) {
  std::unique_ptr<ServiceHost::Tie> tie;
  {
    ServiceHost host;
    tie = std::make_unique<ServiceHost::Tie>();
    host.service<TyingAtItsEnd>();
    EXPECT_TRUE(tie->holds());
    {
      // A host made meanwhile (a restart) does not end this one.
      ServiceHost inner;
      ServiceHost::Tie innerTie;
      EXPECT_TRUE(tie->holds());
      EXPECT_TRUE(innerTie.holds());
    }
    EXPECT_TRUE(tie->holds());
  }
  EXPECT_FALSE(tie->holds());
  ASSERT_TRUE(TyingAtItsEnd::tieMadeAtTheEnd);
  EXPECT_FALSE(TyingAtItsEnd::tieMadeAtTheEnd->holds());
  // Nor does it hold for the host in force after its own: the case's, then a new one.
  ServiceHost later;
  EXPECT_FALSE(tie->holds());
  EXPECT_TRUE(ServiceHost::Tie().holds());
  TyingAtItsEnd::tieMadeAtTheEnd.reset();
}

TEST(ServiceHost, AServiceMadeWhileTheHostEndsIsEndedToo) {
  g_ended.clear();
  {
    ServiceHost host;
    ServiceHost::current().service<Asker>([] { return std::make_unique<Asker>(); });
  }
  EXPECT_EQ(g_ended, (std::vector<std::string>{"asker", "late"}));
}

}  // namespace

namespace {

struct Unlisted {
  ~Unlisted() { g_ended.push_back("unlisted"); }
};

// The application's list decides the end, not the order the screens happened to ask in: listed
// services end in the reverse of the list, then the rest, last made first.
TEST(ServiceHost, ListedServicesEndInTheReverseOfTheListWheneverMadeThenTheRest) {
  g_ended.clear();
  const uint64_t faults = ServiceHost::orderFaults();
  {
    ServiceHost host;
    host.declare<First>();
    host.declare<Second>();
    host.declare<Third>();
    ServiceHost::current().service<Unlisted>([] { return std::make_unique<Unlisted>(); });
    third();
    first();
    second();
  }
  EXPECT_EQ(g_ended, (std::vector<std::string>{"third", "second", "first", "unlisted"}));
  EXPECT_EQ(ServiceHost::orderFaults(), faults);
}

// A list that would end a service before one that uses it is caught where it shows: when the user
// is made, or when the used one is asked for again after it has ended.
TEST(ServiceHost, UsingAServiceListedLaterIsAnOrderFault) {
  struct Case {
    const char* what;
    std::function<void(ServiceHost&)> run;
    uint64_t faults;
  };
  const std::vector<Case> cases{
      {"made in order",
       [](ServiceHost& host) {
         host.declare<First>();
         host.declare<Second>();
         second();
       },
       0},
      {"made using one listed after it",
       [](ServiceHost& host) {
         host.declare<Second>();
         host.declare<First>();
         second();
       },
       1},
      {"ending using one listed before it",
       [](ServiceHost& host) {
         host.declare<Late>();
         host.declare<Asker>();
         first();
         ServiceHost::current().service<Late>([] { return std::make_unique<Late>(); });
         ServiceHost::current().service<Asker>([] { return std::make_unique<Asker>(); });
       },
       0},
      {"ending using one that has ended",
       [](ServiceHost& host) {
         host.declare<Asker>();
         host.declare<Late>();
         ServiceHost::current().service<Late>([] { return std::make_unique<Late>(); });
         ServiceHost::current().service<Asker>([] { return std::make_unique<Asker>(); });
       },
       1},
  };
  for (const auto& c : cases) {
    const uint64_t before = ServiceHost::orderFaults();
    {
      ServiceHost host;
      c.run(host);
    }
    EXPECT_EQ(ServiceHost::orderFaults() - before, c.faults) << c.what;
  }
  testing_support::acknowledgeOrderFaults();
}

}  // namespace
