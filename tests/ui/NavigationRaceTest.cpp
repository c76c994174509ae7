#include "platform/ui/NavigationController.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ui;
using testing_support::UiSandbox;

namespace {

// A full-screen screen that hides the navigation bar while it shows, as the picture viewer does.
class BarHidingScreen : public ViewController {
 public:
  void viewWillAppear(bool animated) override {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  }
  void viewWillDisappear(bool animated) override {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  }
};

struct NavigationRaceTest : ::testing::Test {
  // A fresh stack: a list, and an article on it.
  void start() {
    article = std::make_shared<ViewController>();
    root = std::make_shared<ViewController>();
    nav = std::make_shared<NavigationController>(root);
    sandbox.window->setRootViewController(nav);
    nav->pushViewController(article, false);
    sandbox.loop.drain();
  }

  // Lets every transition end, then checks what a person sees: the navigation controller's view
  // fills the window, exactly one screen's view lies on it (the top's), and a finger in the middle
  // of the screen lands on it.
  void expectShowsOnly(ViewController* top) {
    sandbox.advance(1);
    sandbox.window->layoutIfNeeded();
    ASSERT_EQ(nav->topViewController(), top);
    ASSERT_EQ(NavigationController::runningTransitions(), 0);
    EXPECT_EQ(nav->view()->superview(), sandbox.window.get());
    EXPECT_EQ(nav->view()->frame(), sandbox.window->bounds());
    std::vector<View*> screens;
    for (const auto& sub : nav->view()->subviews())
      if (sub->viewController()) screens.push_back(sub.get());
    EXPECT_EQ(screens, std::vector<View*>{top->view()});
    EXPECT_EQ(top->view()->window(), sandbox.window.get());
    EXPECT_FALSE(top->view()->isHidden());
    EXPECT_GT(top->view()->frame().height(), 500);
    View* hit = sandbox.driver.hitTest({187, 400});
    while (hit && hit != top->view()) hit = hit->superview();
    EXPECT_EQ(hit, top->view());
    for (const auto& c : nav->viewControllers())
      EXPECT_EQ(c->appearance(),
                c.get() == top ? ViewController::Appearance::Appeared : ViewController::Appearance::Disappeared);
  }

  UiSandbox sandbox;
  std::shared_ptr<ViewController> root, article;
  std::shared_ptr<NavigationController> nav;
};

constexpr double kHalf = ViewController::kTransitionDuration / 2;

}  // namespace

// Pushes and pops that begin while another still slides: a tap on a picture right after the
// article came, the same tap delivered twice, a back at once, a pop to a screen or to the root
// while the viewer comes, and the same screen pushed again before its pop has ended. Whatever the
// order, the screen on top is the one on the window once everything has settled.
TEST_F(NavigationRaceTest, OverlappingTransitionsLeaveTheTopScreenOnTheWindow) {
  struct Case {
    const char* name;
    // Runs the sequence with the viewer (and a second viewer); returns the screen expected on top.
    std::function<ViewController*(NavigationRaceTest&, ViewControllerRef, ViewControllerRef)> run;
  };
  const std::vector<Case> cases = {
      {"two taps push two viewers",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef v2) {
         t.nav->pushViewController(v1, true);
         t.sandbox.advance(kHalf);
         t.nav->pushViewController(v2, true);
         return v2.get();
       }},
      {"the same tap twice at once",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef v2) {
         t.nav->pushViewController(v1, true);
         t.nav->pushViewController(v2, true);
         return v2.get();
       }},
      {"the same viewer pushed twice",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef) {
         t.nav->pushViewController(v1, true);
         t.nav->pushViewController(v1, true);
         return v1.get();
       }},
      {"back while the viewer comes",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef) {
         t.nav->pushViewController(v1, true);
         t.sandbox.advance(kHalf);
         t.nav->popViewController(true);
         return t.article.get();
       }},
      {"back at once, without animation",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef) {
         t.nav->pushViewController(v1, true);
         t.nav->popViewController(false);
         return t.article.get();
       }},
      {"back and the viewer again before either ended",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef) {
         t.nav->pushViewController(v1, true);
         t.sandbox.advance(kHalf);
         t.nav->popViewController(true);
         t.sandbox.advance(kHalf / 2);
         t.nav->pushViewController(v1, true);
         return v1.get();
       }},
      {"a tap on a picture while the article leaves",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef) {
         t.nav->popViewController(true);
         t.sandbox.advance(kHalf);
         t.nav->pushViewController(v1, true);
         return v1.get();
       }},
      {"pop to the article while the viewer comes",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef) {
         t.nav->pushViewController(v1, true);
         t.sandbox.advance(kHalf);
         t.nav->popToViewController(t.article.get(), true);
         return t.article.get();
       }},
      {"pop to the root while two viewers come",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef v2) {
         t.nav->pushViewController(v1, true);
         t.nav->pushViewController(v2, true);
         t.sandbox.advance(kHalf);
         t.nav->popToRootViewController(true);
         return t.root.get();
       }},
      {"the stack replaced while the viewer comes",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef v2) {
         t.nav->pushViewController(v1, true);
         t.sandbox.advance(kHalf);
         t.nav->setViewControllers({t.root, t.article, v2}, true);
         return v2.get();
       }},
      {"the bar shown and hidden while the viewer comes",
       [](NavigationRaceTest& t, ViewControllerRef v1, ViewControllerRef) {
         t.nav->pushViewController(v1, true);
         t.nav->setNavigationBarHidden(false, true);
         t.sandbox.advance(kHalf);
         t.nav->setNavigationBarHidden(true, true);
         return v1.get();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    auto v1 = std::make_shared<BarHidingScreen>();
    auto v2 = std::make_shared<BarHidingScreen>();
    ViewController* top = c.run(*this, v1, v2);
    expectShowsOnly(top);
    EXPECT_EQ(nav->isNavigationBarHidden(), dynamic_cast<BarHidingScreen*>(top) != nullptr);
    // And back from the viewer: the screen beneath shows again, with its bar.
    if (top != article.get() && top != root.get()) {
      const auto& stack = nav->viewControllers();
      ViewController* beneath = stack[stack.size() - 2].get();
      nav->popViewController(true);
      expectShowsOnly(beneath);
      EXPECT_EQ(nav->isNavigationBarHidden(), dynamic_cast<BarHidingScreen*>(beneath) != nullptr);
    }
  }
}
