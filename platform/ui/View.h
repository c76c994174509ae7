#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

// How a view follows its superview's size changes.
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1 << 0,
  AutoresizingFlexibleWidth = 1 << 1,
  AutoresizingFlexibleRightMargin = 1 << 2,
  AutoresizingFlexibleTopMargin = 1 << 3,
  AutoresizingFlexibleHeight = 1 << 4,
  AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right };

// Options of a view animation: the curve and behaviour flags, as the numbers screens pass.
enum AnimationOptions : unsigned {
  AnimationOptionNone = 0,
  AnimationOptionAllowUserInteraction = 1 << 1,
  AnimationOptionBeginFromCurrentState = 1 << 2,
  AnimationOptionRepeat = 1 << 3,
  AnimationOptionAutoreverse = 1 << 4,
  AnimationOptionCurveEaseInOut = 0 << 16,
  AnimationOptionCurveEaseIn = 1 << 16,
  AnimationOptionCurveEaseOut = 2 << 16,
  AnimationOptionCurveLinear = 3 << 16,
};

// A rectangle of the screen: the node of the view tree. It keeps what the screens set (frame,
// flags, colours, layer look) and runs behaviour (layout, hit testing, touches, gestures). It
// draws nothing; the UI driver reads it.
//
// Views are made with std::make_shared (or View::make) and own their subviews; a superview is
// held weakly. All calls happen on the main thread.
class View : public Responder {
 public:
  View() : layer_(std::make_shared<Layer>(this)) {}
  explicit View(const Rect& frame) : View() { frame_ = frame; }
  ~View() override;

  template <class T = View, class... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
  }

  // Geometry. The frame is in the superview's coordinates; bounds is the view's own coordinate
  // space (its origin moves the content, as a scroll offset does).
  const Rect& frame() const { return frame_; }
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return Rect(boundsOrigin_, frame_.size); }
  void setBounds(const Rect& bounds);
  Point center() const { return {frame_.midX(), frame_.midY()}; }
  void setCenter(Point center);
  // The transform turns, scales or moves what the view draws about its centre; the frame keeps
  // the untransformed rectangle (its centre is where the view sits, its size the bounds size).
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& t) { transform_ = t; }
  // What the view is drawn with: its transform, then the 2-D part of its layer's, about its centre.
  // Hit testing and conversions follow it, so a touch lands where the view is seen.
  AffineTransform drawnTransform() const;

  // Tree.
  View* superview() const { return superview_.lock().get(); }
  std::shared_ptr<View> superviewRef() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  Window* window() const;
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void exchangeSubviews(size_t index1, size_t index2);
  virtual void removeFromSuperview();
  bool isDescendantOf(const View* view) const;
  // This view or the first of its descendants (depth-first, in subview order) with the tag.
  View* viewWithTag(int64_t tag);
  std::shared_ptr<View> viewWithTagRef(int64_t tag);
  int64_t tag() const { return tag_; }
  void setTag(int64_t tag) { tag_ = tag; }

  // Look.
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden) { hidden_ = hidden; }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha) { alpha_ = alpha; }
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  virtual void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = std::move(color); }
  void setOpaque(bool opaque) { layer_->opaque = opaque; }
  bool isUserInteractionEnabled() const { return userInteraction_; }
  void setUserInteractionEnabled(bool enabled) { userInteraction_ = enabled; }
  bool clipsToBounds() const { return layer_->masksToBounds; }
  void setClipsToBounds(bool clips) { layer_->masksToBounds = clips; }
  void setAutoresizingMask(unsigned mask) { autoresizing_ = mask; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }
  Layer& layer() { return *layer_; }
  const Layer& layer() const { return *layer_; }
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
  // Subviews a view makes for itself (a button's label and image view): the driver and the dump
  // show them through their owner.
  bool isInternal() const { return internal_; }
  void setInternal(bool internal) { internal_ = internal; }
  // Visible on screen: in a window, not hidden, opaque enough, and the same for every ancestor.
  bool isVisibleOnScreen() const;

  // Layout. setNeedsLayout marks the view; layoutIfNeeded lays out marked views of the subtree
  // (the screens' own pass, and the driver before it reads or touches anything).
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayoutForTesting() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual Size sizeThatFits(Size size) const { return frame_.size; }
  virtual void sizeToFit();
  void setNeedsDisplay() { needsDisplay_ = true; }
  bool needsDisplayForTesting() const { return needsDisplay_; }

  // Hooks of the tree.
  virtual void willMoveToSuperview(View* newSuperview) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) {}
  virtual void willRemoveSubview(View* subview) {}
  virtual void awakeFromNib() {}

  // Coordinates, through every transform on the way. A null view means the coordinates of the
  // window (the root of this view's tree). Between views of two windows the points go through the
  // screen, where each window lies at its frame.
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;
  // A point of this view in its superview's bounds space (for a window: in the screen's), and
  // back. A view drawn flat (a transform that scales to nothing) takes the point to its centre.
  Point convertPointToSuperview(Point point) const;
  std::optional<Point> convertPointFromSuperview(Point point) const;

  // Hit testing: the deepest visible, interactive view under a point (in this view's coordinates);
  // each subview is asked in its own coordinates, through its transform.
  virtual View* hitTest(Point point, const Event* event);
  virtual bool pointInside(Point point, const Event* event) const;

  // Gestures.
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
  // Whether a recogniser of an ancestor may start on a touch in this view (controls keep their own
  // single taps).
  virtual bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const { return true; }

  // Editing: makes the first responder inside this view resign. True when none is left.
  bool endEditing(bool force);
  // The first responder in this view's subtree, if any.
  Responder* findFirstResponder() const;

  // The screen whose root view this is.
  ViewController* viewController() const { return controller_; }
  Responder* nextResponder() const override;

  // What the view shows as text (labels, buttons, text inputs); empty for others.
  virtual std::string displayedText() const { return {}; }
  // Extra words for the view-tree dump (image names, states).
  virtual std::string dumpDetails() const { return {}; }

  // View animations: the changes are applied to the model at once; the completion runs after
  // delay + duration on the run loop's clock with finished = true.
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool)> completion = {}, double delay = 0, unsigned options = 0);
  // Number of view animations whose completion has not run yet.
  static int runningViewAnimations();

 protected:
  friend class ViewController;
  friend class Window;
  void setViewController(ViewController* controller) { controller_ = controller; }
  // Moves subviews of the given old size by their autoresizing masks.
  void resizeSubviews(Size oldSize);

 private:
  void attach(const std::shared_ptr<View>& view, size_t index);
  void detachFromSuperview();
  static void notifyWindowChange(View* view, Window* newWindow, bool did);

  Rect frame_;
  Point boundsOrigin_;
  AffineTransform transform_;
  std::weak_ptr<View> superview_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::shared_ptr<Layer> layer_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::optional<Color> backgroundColor_;
  std::string accessibilityIdentifier_;
  ViewController* controller_ = nullptr;
  int64_t tag_ = 0;
  double alpha_ = 1;
  unsigned autoresizing_ = AutoresizingNone;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  bool hidden_ = false;
  bool userInteraction_ = true;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  bool needsDisplay_ = false;
  bool internal_ = false;
};

using ViewRef = std::shared_ptr<View>;

}  // namespace ui
