#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "support/UiSandbox.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace ui;
using testing_support::UiSandbox;

namespace {
// A screen that writes its life cycle into a shared log.
class Probe : public ViewController {
 public:
  Probe(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void viewDidLoad() override { log_->push_back(name_ + " load"); }
  void viewWillAppear(bool) override { log_->push_back(name_ + " will-appear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + " did-appear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + " will-disappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + " did-disappear"); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};
}  // namespace

TEST(Screens, PropertiesBeforeLoadDoNotLoadTheView) {
  std::vector<std::string> log;
  auto screen = std::make_shared<Probe>("A", &log);
  screen->setTitle("标题");
  screen->navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("编辑"));
  EXPECT_FALSE(screen->isViewLoaded());
  EXPECT_TRUE(log.empty());
  screen->view();
  EXPECT_EQ(log, (std::vector<std::string>{"A load"}));
}

TEST(Screens, PushAndPopRunTheLifeCycleOnTheClock) {
  UiSandbox sandbox;
  std::vector<std::string> log;
  auto root = std::make_shared<Probe>("A", &log);
  auto nav = std::make_shared<NavigationController>(root);
  sandbox.window->setRootViewController(nav);
  EXPECT_EQ(log, (std::vector<std::string>{"A load", "A will-appear", "A did-appear"}));
  EXPECT_EQ(root->navigationController(), nav.get());
  EXPECT_EQ(root->view()->frame(), Rect(0, 0, 375, 667));  // under the translucent bar

  log.clear();
  auto second = std::make_shared<Probe>("B", &log);
  second->setTitle("第二页");
  nav->pushViewController(second, true);
  EXPECT_EQ(log, (std::vector<std::string>{"B load", "A will-disappear", "B will-appear"}));
  EXPECT_EQ(nav->topViewController(), second.get());
  sandbox.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(log.back(), "B did-appear");
  EXPECT_EQ(root->view()->superview(), nullptr);
  // The bar shows the title and a back button naming the screen below (no title: "Back").
  EXPECT_NE(sandbox.driver.find("第二页"), nullptr);
  log.clear();
  EXPECT_TRUE(sandbox.driver.tap("Back"));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"B will-disappear", "A will-appear"}));
  sandbox.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(log.back(), "A did-appear");
  EXPECT_EQ(second->parentViewController(), nullptr);
  EXPECT_EQ(second->view()->superview(), nullptr);

  // Opaque bar: the screen starts below it.
  nav->navigationBar().setTranslucent(false);
  sandbox.window->layoutIfNeeded();
  EXPECT_EQ(root->view()->frame(), Rect(0, 64, 375, 603));

  auto c = std::make_shared<Probe>("C", &log);
  auto d = std::make_shared<Probe>("D", &log);
  nav->pushViewController(c, false);
  nav->pushViewController(d, false);
  EXPECT_EQ(nav->popToRootViewController(false).size(), 2u);
  EXPECT_EQ(nav->topViewController(), root.get());
  EXPECT_EQ(nav->popViewController(false), nullptr);
}

TEST(Screens, ModalPresentationAndDismissalWithCompletion) {
  UiSandbox sandbox;
  std::vector<std::string> log;
  auto home = std::make_shared<Probe>("Home", &log);
  sandbox.window->setRootViewController(home);
  auto modalRoot = std::make_shared<Probe>("Login", &log);
  auto modal = std::make_shared<NavigationController>(modalRoot);
  log.clear();
  bool presented = false, dismissed = false;
  home->presentViewController(modal, true, [&] { presented = true; });
  EXPECT_EQ(home->presentedViewController(), modal.get());
  EXPECT_EQ(modalRoot->presentingViewController(), home.get());
  EXPECT_FALSE(presented);
  sandbox.advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(presented);
  EXPECT_EQ(log, (std::vector<std::string>{"Login load", "Home will-disappear", "Login will-appear", "Login did-appear",
                                           "Home did-disappear"}));
  EXPECT_EQ(home->view()->superview(), nullptr);  // covered screens leave the window
  // A screen inside the presented one dismisses the presentation.
  log.clear();
  modalRoot->dismissViewController(false, [&] { dismissed = true; });
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(home->presentedViewController(), nullptr);
  EXPECT_EQ(home->view()->superview(), sandbox.window.get());
  EXPECT_EQ(log, (std::vector<std::string>{"Login will-disappear", "Home will-appear", "Login did-disappear",
                                           "Home did-appear"}));
}

// A cancel or a back at once, while the presentation still runs: the presenting screen never
// leaves the window, and each screen ends where it should. Both transitions count as screen
// changes in flight until they end.
TEST(Screens, ADismissalWhileThePresentationRunsKeepsThePresentingScreen) {
  for (const bool animated : {true, false}) {
    SCOPED_TRACE(animated ? "animated dismissal" : "dismissal at once");
    UiSandbox sandbox;
    std::vector<std::string> log;
    auto home = std::make_shared<Probe>("Home", &log);
    sandbox.window->setRootViewController(home);
    auto picker = std::make_shared<Probe>("Picker", &log);
    log.clear();
    home->presentViewController(picker, true);
    EXPECT_EQ(ViewController::screenChangesInFlight(), 1);
    sandbox.advance(ViewController::kTransitionDuration / 2);
    picker->dismissViewController(animated);
    sandbox.advance(ViewController::kTransitionDuration);
    EXPECT_EQ(ViewController::screenChangesInFlight(), 0);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(home->view()->superview(), sandbox.window.get());
    EXPECT_EQ(picker->view()->superview(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"Picker load", "Home will-disappear", "Picker will-appear",
                                             "Picker will-disappear", "Home will-appear", "Picker did-disappear",
                                             "Home did-appear"}));
    // The screen presents again as before.
    home->presentViewController(picker, false);
    EXPECT_EQ(home->view()->superview(), nullptr);
  }
}

// A change of screens scheduled for later counts until it has run, or until its loop ends first.
TEST(Screens, AScreenChangeToComeCountsUntilItRuns) {
  {
    UiSandbox sandbox;
    int ran = 0;
    ViewController::performScreenChangeAfter(0.5, [&] { ++ran; });
    EXPECT_EQ(ViewController::screenChangesInFlight(), 1);
    sandbox.advance(0.4);
    EXPECT_EQ(ViewController::screenChangesInFlight(), 1);
    sandbox.advance(0.1);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ViewController::screenChangesInFlight(), 0);
    ViewController::performScreenChangeAfter(10, [] {});
  }
  EXPECT_EQ(ViewController::screenChangesInFlight(), 0);
}

// Screens end with their application object: a push, a presentation or a dismissal still under
// way when the screens close keeps none of the screens it moves (the run loop, which outlives the
// application object, holds only a reference to the change).
TEST(Screens, AChangeUnderWayWhenTheScreensCloseKeepsNoScreen) {
  UiSandbox sandbox;
  auto root = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(root);
  sandbox.window->setRootViewController(nav);
  auto pushed = std::make_shared<ViewController>();
  auto presented = std::make_shared<ViewController>();
  nav->pushViewController(pushed, true);
  root->presentViewController(presented, true);
  std::weak_ptr<ViewController> weakNav = nav, weakPushed = pushed, weakPresented = presented;
  nav.reset();
  root.reset();
  pushed.reset();
  presented.reset();
  sandbox.window->setRootViewController(nullptr);
  Application::sharedApplication().closeScreens();
  EXPECT_TRUE(weakNav.expired());
  EXPECT_TRUE(weakPushed.expired());
  EXPECT_TRUE(weakPresented.expired());
  // The loop's timers find nothing to do.
  sandbox.advance(1);
}

namespace {
class HeldByTheLoop : public ViewController {};

// The case's run loop (the first this case makes) ends holding a shown screen by a timer of an
// hour, or by a task posted with it, and nothing else.
void endTheLoopHoldingAScreen(bool byTimer) {
  UiSandbox sandbox;
  auto screen = std::make_shared<HeldByTheLoop>();
  sandbox.window->setRootViewController(screen);
  if (byTimer)
    sandbox.loop.scheduleTimer(3600, false, [screen](foundation::Timer&) {});
  else
    sandbox.loop.post([screen] {});
}
}  // namespace

// A screen that only the case's loop still holds would be gone before the case's end looks: the
// loop's end names it.
TEST(Screens, AScreenThatOnlyTheCasesLoopHoldsFailsTheCase) {
  EXPECT_NONFATAL_FAILURE(endTheLoopHoldingAScreen(true),
                          "held by a timer or a task of the case's run loop: HeldByTheLoop");
  EXPECT_NONFATAL_FAILURE(endTheLoopHoldingAScreen(false),
                          "held by a timer or a task of the case's run loop: HeldByTheLoop");
}

TEST(Screens, ScreensLoadTheirInterfaceFile) {
  Nib::registerBuilder("ProbeScreen", [](Responder* owner) -> Nib::Objects {
    auto view = std::make_shared<View>(Rect(0, 0, 375, 667));
    auto label = std::make_shared<Label>(Rect(0, 0, 100, 20));
    label->setText("来自界面文件");
    view->addSubview(label);
    return {view};
  });
  auto screen = std::make_shared<ViewController>("ProbeScreen");
  ASSERT_EQ(screen->view()->subviews().size(), 1u);
  EXPECT_EQ(screen->view()->subviews()[0]->displayedText(), "来自界面文件");
  EXPECT_EQ(screen->view()->viewController(), screen.get());
}

namespace {
int g_registrationRuns = 0;
Nib::Objects labelledView(const std::string& text) {
  auto view = std::make_shared<View>(Rect(0, 0, 375, 667));
  auto label = std::make_shared<Label>(Rect(0, 0, 100, 20));
  label->setText(text);
  view->addSubview(label);
  return {view};
}
}  // namespace

// A program's registrations run once, when an interface file is first asked for, and one made
// later (a test's stand-in) replaces the program's rather than being replaced by it.
TEST(Screens, RegistrationsRunOnceWhenAFileIsFirstAskedFor) {
  Nib::ensureRegistered();  // the program's own list, as the test programs install it
  g_registrationRuns = 0;
  Nib::setRegistrations([] {
    ++g_registrationRuns;
    Nib::registerBuilder("LazyProbeScreen", [](Responder*) { return labelledView("程序的界面"); });
    Nib::registerBuilder("ReplacedProbeScreen", [](Responder*) { return labelledView("程序的界面"); });
  });
  EXPECT_EQ(g_registrationRuns, 0);
  EXPECT_TRUE(Nib::has("LazyProbeScreen"));
  EXPECT_EQ(g_registrationRuns, 1);
  Nib::registerBuilder("ReplacedProbeScreen", [](Responder*) { return labelledView("替身界面"); });
  EXPECT_FALSE(Nib::has("NoSuchProbeScreen"));
  EXPECT_EQ(g_registrationRuns, 1);
  auto replaced = Nib::loadFirst<View>("ReplacedProbeScreen");
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->subviews()[0]->displayedText(), "替身界面");

  // A registration made before the first question runs the list first, so it stays.
  g_registrationRuns = 0;
  Nib::setRegistrations([] {
    ++g_registrationRuns;
    Nib::registerBuilder("ReplacedProbeScreen", [](Responder*) { return labelledView("程序的界面"); });
  });
  Nib::registerBuilder("ReplacedProbeScreen", [](Responder*) { return labelledView("替身界面"); });
  EXPECT_EQ(g_registrationRuns, 1);
  replaced = Nib::loadFirst<View>("ReplacedProbeScreen");
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->subviews()[0]->displayedText(), "替身界面");
}

TEST(Driver, DumpOfASmallScreenIsOneLinePerView) {
  UiSandbox sandbox;
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("新闻");
  auto nav = std::make_shared<NavigationController>(screen);
  sandbox.window->setRootViewController(nav);
  auto label = std::make_shared<Label>(Rect(0, 84, 375, 30));
  label->setTag(1102);
  label->setText("点击屏幕重新加载");
  auto button = std::make_shared<Button>(Rect(10, 120, 60, 44));
  button->setTitle("返回", ControlStateNormal);
  auto hidden = std::make_shared<View>(Rect(0, 0, 10, 10));
  hidden->setHidden(true);
  hidden->addSubview(std::make_shared<View>());
  screen->view()->addSubview(label);
  screen->view()->addSubview(button);
  screen->view()->addSubview(hidden);
  EXPECT_EQ(sandbox.driver.dump(),
            "Window {0, 0, 375, 667}\n"
            "  View {0, 0, 375, 667} <NavigationController>\n"
            "    View {0, 0, 375, 667} <ViewController>\n"
            "      Label {0, 84, 375, 30} tag=1102 \"点击屏幕重新加载\"\n"
            "      Button {10, 120, 60, 44} \"返回\"\n"
            "      View {0, 0, 10, 10} hidden\n"
            "    NavigationBar {0, 20, 375, 44}\n"
            "      Label {170.5, 11.8, 34, 20.4} \"新闻\"\n");
  EXPECT_EQ(sandbox.driver.readScreen(), (std::vector<std::string>{"点击屏幕重新加载", "返回", "新闻"}));
  EXPECT_EQ(Driver::pathOf(label.get()), "View/View/Label");
  EXPECT_EQ(sandbox.driver.findPath("View/NavigationBar/Label"), sandbox.driver.find("新闻"));
  EXPECT_EQ(sandbox.driver.findTag(1102), label.get());
}
