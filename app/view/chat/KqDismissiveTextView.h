#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/TextInput.h"

#include <functional>
#include <memory>

// Told about the keyboard by the input text view. Every method is optional; the text view sends
// only keyboardDidShow.
class KqDismissiveTextViewDelegate {
 public:
  virtual ~KqDismissiveTextViewDelegate() = default;
  virtual void keyboardDidShow() {}
  virtual void keyboardDidScrollToPoint(ui::Point) {}
  virtual void keyboardWillBeDismissed() {}
  virtual void keyboardWillSnapBackToPoint(ui::Point) {}
};

// A text view that puts the keyboard away as soon as another view's pan recogniser (the message
// table's) reports anything while the keyboard is on screen. The platform's keyboard model tells
// where the keyboard is; it stands for the view that hosts the keyboard.
class KqDismissiveTextView : public ui::TextView {
 public:
  KqDismissiveTextView();
  explicit KqDismissiveTextView(const ui::Rect& frame);
  ~KqDismissiveTextView() override;

  std::shared_ptr<KqDismissiveTextViewDelegate> keyboardDelegate() const { return keyboardDelegate_.lock(); }
  void setKeyboardDelegate(const std::shared_ptr<KqDismissiveTextViewDelegate>& d) { keyboardDelegate_ = d; }
  const std::shared_ptr<ui::PanGestureRecognizer>& dismissivePanGestureRecognizer() const { return pan_; }
  void setDismissivePanGestureRecognizer(std::shared_ptr<ui::PanGestureRecognizer> recognizer);
  double previousKeyboardY() const { return previousKeyboardY_; }

  void handleKeyboardWillShowHideNotification(const foundation::Notification& note);
  void handlePanGesture(ui::PanGestureRecognizer* recognizer);

  // The scrolling of the text inside the box (the model does not draw; the values are kept).
  ui::Size contentSize() const;
  ui::Point contentOffset() const { return contentOffset_; }
  void setContentOffset(ui::Point offset, bool animated = false);
  ui::EdgeInsets contentInset() const { return contentInset_; }
  virtual void setContentInset(ui::EdgeInsets insets) { contentInset_ = insets; }
  void setScrollIndicatorInsets(ui::EdgeInsets insets) { indicatorInsets_ = insets; }
  void setShowsVerticalScrollIndicator(bool v) { showsVertical_ = v; }
  void setScrollsToTop(bool v) { scrollsToTop_ = v; }
  // Observers of "contentSize", told the new size after each change of the text, font or width.
  void addContentSizeObserver(const void* owner, std::function<void(ui::Size)> observer);
  void removeContentSizeObservers(const void* owner);
  void setFrame(const ui::Rect& frame) override;

  std::string className() const override { return "KqDismissiveTextView"; }

 protected:
  void contentMayHaveChanged();

 private:
  void observeKeyboard();
  std::weak_ptr<KqDismissiveTextViewDelegate> keyboardDelegate_;
  std::shared_ptr<ui::PanGestureRecognizer> pan_;
  std::vector<std::pair<const void*, std::function<void(ui::Size)>>> sizeObservers_;
  ui::Size lastContentSize_;
  ui::Point contentOffset_;
  ui::EdgeInsets contentInset_, indicatorInsets_;
  double previousKeyboardY_ = 0;
  bool keyboardShown_ = false;
  bool showsVertical_ = true, scrollsToTop_ = true;
};
