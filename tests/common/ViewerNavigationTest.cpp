/*
 * Runs sequences of pushes, taps, backs and drags that overlap screen transitions, then checks
 * that the navigation always settles with one whole screen showing. Each case starts from a fresh
 * list with an article above it, does its steps in simulated time and returns the screen that
 * should end on top. expectShowsOnly() then lets the transitions finish and compares the stack,
 * the view tree, touch handling, appearance states and, for the viewer, the drawn pixels. A new
 * sequence needs only another entry in the table.
 */
#include "platform/render/ViewRenderer.h"
#include "support/UiSandbox.h"
#include "view/common/BaseViewController.h"
#include "view/common/ImageZoomViewController.h"
#include "view/common/PzNavigationController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testing_support::UiSandbox;

namespace {

// Stopping after half a transition puts the next step in the middle of the animation, where two
// changes of screen overlap.
constexpr double kHalf = ui::ViewController::kTransitionDuration / 2;

// The picture viewer over an article, in the navigation with the pan-back, driven by what a person
// does around a tap on a picture: taps, backs and drags while screens still come or go.
struct ViewerNavigation : ::testing::Test {
  UiSandbox sandbox;
  std::shared_ptr<PzNavigationController> nav;
  std::shared_ptr<BaseViewController> list, article;

  // Builds a new navigation for every case, so nothing from an earlier sequence stays on the
  // stack. The article goes in without animation and the loop is drained, so a case begins with
  // the article settled.
  void start() {
    list = std::make_shared<BaseViewController>();
    list->setTitle("要闻");
    article = std::make_shared<BaseViewController>();
    article->setTitle("正文");
    nav = std::make_shared<PzNavigationController>(list);
    sandbox.window->setRootViewController(nav);
    nav->pushViewController(article, false);
    sandbox.loop.drain();
  }
  std::shared_ptr<ImageZoomViewController> viewer() {
    auto v = std::make_shared<ImageZoomViewController>();
    // One wide and one tall picture, both in colours far from white, so they add nothing to the
    // white pixels counted in expectShowsOnly().
    v->setImages({ui::Image::filled(60, 40, 0x336699ff), ui::Image::filled(40, 60, 0x993366ff)});
    return v;
  }
  // Taps a point on the screen instead of calling the viewer, so the touch goes to whatever is in
  // front there at that moment.
  void tapViewerBack() { sandbox.driver.tapAt({22, 42}); }
  // A drag to the right along the top of the screen (the viewer's pictures take sideways drags); the finger lifts `dx`
  // points further.
  void dragBack(double dx) { sandbox.driver.pan(ui::Point{100, 40}, dx, 0, 5); }

  // Lets everything settle, then checks what a person sees: the navigation's view in its place,
  // the slide's backdrop gone, exactly the top screen's view on the navigation's view, a finger in
  // the middle landing on it, and for the viewer a black screen (no white window).
  void expectShowsOnly(ui::ViewController* top) {
    // Two seconds of simulated time let running slides and any delayed steps finish before
    // anything is checked.
    sandbox.advance(2);
    sandbox.window->layoutIfNeeded();
    // The expected pointer is only compared here, never followed: if the navigation dropped that
    // screen, the object may already be gone.
    EXPECT_EQ(nav->topViewController(), top) << nav->topViewController()->className();
    // From here on the checks use the real top screen, so a wrong one is reported once and the
    // rest still says whether the display is consistent.
    top = nav->topViewController();
    EXPECT_EQ(nav->view()->superview(), sandbox.window.get());
    EXPECT_EQ(nav->view()->frame(), sandbox.window->bounds());
    EXPECT_FALSE(nav->isSliding());
    EXPECT_FALSE(nav->mIsMoving());
    // The backdrop may not exist if no slide needed it; once it does, it must be hidden.
    if (nav->mBgView()) {
      EXPECT_TRUE(nav->mBgView()->isHidden());
    }
    std::vector<ui::View*> screens;
    // Only subviews that belong to a controller count as screens, so the bar and other helper
    // views are left out.
    for (const auto& sub : nav->view()->subviews())
      if (sub->viewController()) screens.push_back(sub.get());
    EXPECT_EQ(screens, std::vector<ui::View*>{top->view()});
    // The touch may land on a child view, so the search climbs until it meets the top screen's
    // view, or ends at null when the touch went elsewhere.
    ui::View* hit = sandbox.driver.hitTest({187, 400});
    while (hit && hit != top->view()) hit = hit->superview();
    EXPECT_EQ(hit, top->view());
    // Every controller still on the stack must have finished its change: the top one has appeared,
    // those below have disappeared, and none is left halfway.
    for (const auto& c : nav->viewControllers())
      EXPECT_EQ(c->appearance(),
                c.get() == top ? ui::ViewController::Appearance::Appeared : ui::ViewController::Appearance::Disappeared)
          << c->className();
    const bool viewerOnTop = dynamic_cast<ImageZoomViewController*>(top) != nullptr;
    // The bar is hidden exactly when the viewer is on top, so coming back from it must bring the
    // bar back.
    EXPECT_EQ(nav->isNavigationBarHidden(), viewerOnTop);
    if (!viewerOnTop) return;
    const render::Canvas picture = render::ViewRenderer().renderApplication();
    const auto rgba = picture.rgba();
    size_t white = 0;
    // Four bytes make a pixel. It counts as white when red, green and blue are all above 240;
    // alpha is ignored.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) white += rgba[i] > 240 && rgba[i + 1] > 240 && rgba[i + 2] > 240;
    // Fewer than 5 in 100 pixels may be white, which leaves room for small light details but not
    // for a bare window showing through.
    EXPECT_LT(static_cast<double>(white), 0.05 * static_cast<double>(rgba.size() / 4));
  }
};

}  // namespace

TEST_F(ViewerNavigation, TapsBacksAndDragsAroundTheViewerLeaveOneScreenShowing) {
  struct Case {
    const char* name;
    // Runs the sequence and returns the screen expected on top.
    std::function<ui::ViewController*(ViewerNavigation&)> run;
  };
  // Each function gets the fixture as an argument, so it captures nothing. A returned viewer
  // pointer stays valid because the navigation owns the viewer while it is on the stack.
  const std::vector<Case> cases = {
      {"a picture tapped while the article still comes",
       [](ViewerNavigation& t) {
         auto next = std::make_shared<BaseViewController>();
         t.nav->pushViewController(next, true);
         t.sandbox.advance(kHalf);
         auto v = t.viewer();
         t.nav->pushViewController(v, true);
         return v.get();
       }},
      {"two taps open two viewers",
       [](ViewerNavigation& t) {
         // Both viewers stay on the stack, so the first must end as disappeared beneath the
         // second.
         auto v1 = t.viewer(), v2 = t.viewer();
         t.nav->pushViewController(v1, true);
         t.sandbox.advance(kHalf);
         t.nav->pushViewController(v2, true);
         return v2.get();
       }},
      {"the viewer's back while it comes",
       [](ViewerNavigation& t) {
         t.nav->pushViewController(t.viewer(), true);
         t.sandbox.advance(kHalf);
         t.tapViewerBack();
         return t.article.get();
       }},
      {"the viewer's back right after the viewer came",
       [](ViewerNavigation& t) {
         t.nav->pushViewController(t.viewer(), true);
         // Exactly one full duration puts the tap on the boundary where the transition ends.
         t.sandbox.advance(ui::ViewController::kTransitionDuration);
         t.tapViewerBack();
         return t.article.get();
       }},
      {"two backs on the viewer",
       [](ViewerNavigation& t) {
         t.nav->pushViewController(t.viewer(), true);
         // One second lets the viewer arrive. The second tap then comes 0.1 s into its leaving and
         // must not take the article away as well.
         t.sandbox.advance(1);
         t.tapViewerBack();
         t.sandbox.advance(0.1);
         t.tapViewerBack();
         return t.article.get();
       }},
      {"a short drag while the viewer comes",
       [](ViewerNavigation& t) {
         auto v = t.viewer();
         t.nav->pushViewController(v, true);
         t.sandbox.advance(kHalf / 2);
         // 50 points are too few to go back, so the viewer stays; the next case drags 150 points
         // and ends on the article.
         t.dragBack(50);
         return v.get();
       }},
      {"a pan-back while the viewer comes",
       [](ViewerNavigation& t) {
         t.nav->pushViewController(t.viewer(), true);
         t.sandbox.advance(kHalf / 2);
         t.dragBack(150);
         return t.article.get();
       }},
      {"the viewer comes while the finger drags",
       [](ViewerNavigation& t) {
         t.sandbox.driver.touchDown({40, 300});
         t.sandbox.driver.touchMove({40, 300});
         // The first 50 points start a drag on the article, and the viewer is pushed while the
         // finger is still down.
         t.sandbox.driver.touchMove({90, 300});
         auto v = t.viewer();
         t.nav->pushViewController(v, true);
         t.sandbox.driver.touchMove({100, 300});
         t.sandbox.driver.touchUp({100, 300});
         return v.get();
       }},
      {"the viewer comes while a dragged article goes",
       [](ViewerNavigation& t) {
         t.sandbox.driver.touchDown({40, 300});
         t.sandbox.driver.touchMove({40, 300});
         t.sandbox.driver.touchMove({90, 300});
         auto v = t.viewer();
         t.nav->pushViewController(v, true);
         // The finger lifts 160 points from its start instead of 60 as in the case before, so this
         // release counts as a back and the article is left on top.
         t.sandbox.driver.touchMove({200, 300});
         t.sandbox.driver.touchUp({200, 300});
         return t.article.get();
       }},
      // The page's tap reaches the program late, after the back: the back wins, and the viewer
      // goes with the screen the slide takes away.
      {"a picture tapped while the article slides away",
       [](ViewerNavigation& t) {
         t.nav->popViewController(true);
         t.sandbox.advance(0.1);
         t.nav->pushViewController(t.viewer(), true);
         return t.list.get();
       }},
      {"a second viewer while the first slides away",
       [](ViewerNavigation& t) {
         t.nav->pushViewController(t.viewer(), true);
         t.sandbox.advance(1);
         t.tapViewerBack();
         t.sandbox.advance(0.1);
         // The second viewer is pushed 0.1 s into the first one's slide. The back wins here too,
         // so neither viewer remains.
         t.nav->pushViewController(t.viewer(), true);
         return t.article.get();
       }},
      {"back to the article while the viewer comes",
       [](ViewerNavigation& t) {
         t.nav->pushViewController(t.viewer(), true);
         t.sandbox.advance(kHalf);
         t.nav->popToViewController(t.article.get(), true);
         return t.article.get();
       }},
      {"back to the list while the viewer comes",
       [](ViewerNavigation& t) {
         t.nav->pushViewController(t.viewer(), true);
         t.sandbox.advance(kHalf);
         // Both the arriving viewer and the article have to go, which leaves the root alone on the
         // stack.
         t.nav->popToRootViewController(true);
         return t.list.get();
       }},
  };
  for (const auto& c : cases) {
    // Adds the case's name to any failure below, since all the cases share the same checks.
    SCOPED_TRACE(c.name);
    start();
    ui::ViewController* top = c.run(*this);
    expectShowsOnly(top);
  }
}
