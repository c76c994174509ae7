#pragma once

#include "platform/ui/BarItems.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class NavigationController;
class ViewController;
using ViewControllerRef = std::shared_ptr<ViewController>;

enum class StatusBarStyle { Default = 0, LightContent = 1 };
enum RectEdge : unsigned {
  RectEdgeNone = 0,
  RectEdgeTop = 1,
  RectEdgeLeft = 2,
  RectEdgeBottom = 4,
  RectEdgeRight = 8,
  RectEdgeAll = 15
};

// A screen: a lazily loaded root view and the life cycle around it (load, will/did appear, will/did
// disappear, layout, teardown in the destructor). Containers (navigation controller, modal
// presentation, window) run the appearance calls; a screen never calls its own.
//
// Screens are made with std::make_shared. Setting properties before the view is loaded never loads
// it.
class ViewController : public Responder {
 public:
  // Time a push, pop, presentation or dismissal takes when animated.
  static constexpr double kTransitionDuration = 0.35;

  ViewController() = default;
  // A screen whose view comes from the interface file of that name (ui::Nib).
  explicit ViewController(std::string nibName) : nibName_(std::move(nibName)) {}
  ~ViewController() override;

  const std::string& nibName() const { return nibName_; }

  // The root view, loaded on first use (loadView, then viewDidLoad).
  View* view();
  std::shared_ptr<View> viewRef();
  bool isViewLoaded() const { return view_ != nullptr; }
  // Installs a root view (loadView does this).
  void setView(std::shared_ptr<View> view);
  // The interface file's first view when one is registered under nibName (white unless the file
  // gives it a colour), else a plain view as large as the screen without a colour of its own.
  virtual void loadView();

  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}
  virtual void awakeFromNib() {}

  const std::string& title() const { return title_; }
  virtual void setTitle(const std::string& title);
  NavigationItem& navigationItem();
  NavigationItemRef navigationItemRef();

  // Containment.
  ViewController* parentViewController() const { return parent_.lock().get(); }
  void addChildViewController(const ViewControllerRef& child);
  void removeFromParentViewController();
  // The nearest navigation controller among this screen and its parents.
  NavigationController* navigationController() const;

  // Modal presentation: the presented screen covers the window; the presenting screen's view leaves
  // the window once the presentation has finished and comes back when it is dismissed. A
  // presentation asked of a screen that is being dismissed, or of one whose presented screen is,
  // is made by the screen that stays, once the dismissal has ended.
  void presentViewController(const ViewControllerRef& controller, bool animated, std::function<void()> completion = {});
  // Dismisses what this screen presents; a presented screen (or a screen inside one) dismisses
  // itself. A dismissal that begins while the presentation still runs leaves the presenting
  // screen on the window: it never leaves.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  // A change of screens decided now that happens after a moment (a screen that closes once its
  // success message has been seen). Counted with the presentations and dismissals that run, so
  // whoever waits for a settled screen waits for it too.
  static void performScreenChangeAfter(double delay, std::function<void()> change);
  // Presentations and dismissals still animating, and changes of screens still to come.
  static int screenChangesInFlight();
  ViewController* presentedViewController() const { return presented_.get(); }
  ViewController* presentingViewController() const;
  bool isBeingPresentedForTesting() const { return beingPresented_; }

  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  virtual bool prefersStatusBarHidden() const { return false; }
  // Where the screen's container places it: a change asks the container for a new layout pass, so
  // the screen is not left under a bar it now keeps clear of (a tap meeting the row beneath).
  unsigned edgesForExtendedLayout() const { return edges_; }
  void setEdgesForExtendedLayout(unsigned e);
  bool extendedLayoutIncludesOpaqueBars() const { return includesOpaqueBars_; }
  void setExtendedLayoutIncludesOpaqueBars(bool v);
  void setModalPresentationCapturesStatusBarAppearance(bool v) { capturesStatusBar_ = v; }
  virtual bool shouldAutorotate() const { return true; }

  // The back road (ui::goBack) asks the screen on top whether it may be left now; a screen that
  // says no has told the person why, or asked them what to do.
  virtual bool mayGoBack() { return true; }
  // Leaves this screen as its back button does: popped when its navigation holds a screen below it,
  // else dismissed when it was presented. False when there is nothing to go back to.
  virtual bool goBack();
  // Steps forward as a desktop's forward key does (ui::goForward), where the screen holds a step
  // forward (a web page's history). False when there is none.
  virtual bool goForward() { return false; }

  // Appearance, run by containers. Calls that would repeat the current state are ignored.
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  Appearance appearance() const { return appearance_; }
  virtual void beginAppearanceTransition(bool appearing, bool animated);
  virtual void endAppearanceTransition();

  Responder* nextResponder() const override;

 protected:
  void setParent(ViewController* parent);

 private:
  friend class NavigationController;
  void containerNeedsLayout();

  std::string nibName_;
  std::string title_;
  std::shared_ptr<View> view_;
  NavigationItemRef navigationItem_;
  std::weak_ptr<ViewController> parent_;
  std::vector<ViewControllerRef> children_;
  ViewControllerRef presented_;
  // Presentations waiting for the dismissal of presented_ to end.
  std::vector<std::function<void()>> afterDismissal_;
  std::weak_ptr<ViewController> presenting_;
  // Where the presenting screen's view was while it is covered.
  std::weak_ptr<View> coveredSuperview_;
  size_t coveredIndex_ = 0;
  Appearance appearance_ = Appearance::Disappeared;
  bool transitionAnimated_ = false;
  unsigned edges_ = RectEdgeAll;
  bool includesOpaqueBars_ = false, capturesStatusBar_ = false;
  bool beingPresented_ = false, beingDismissed_ = false, loading_ = false;
  // Counts this screen's presentations: the end of one that was dismissed early leaves the next alone.
  uint64_t presentations_ = 0;
};

}  // namespace ui
