#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <map>

namespace ui {

// An on/off switch; a tap flips it and sends value-changed.
class Switch : public Control {
 public:
  Switch() { setFrame(Rect(0, 0, 51, 31)); }
  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false) { on_ = on; }
  std::string dumpDetails() const override { return on_ ? " on" : " off"; }

 protected:
  void touchUpInside(const Event& event) override;

 private:
  bool on_ = false;
};

// A value between a minimum and a maximum; the driver slides it (value-changed).
class Slider : public Control {
 public:
  double value() const { return value_; }
  void setValue(double value, bool animated = false);
  double minimumValue() const { return min_; }
  void setMinimumValue(double v) { min_ = v; }
  double maximumValue() const { return max_; }
  void setMaximumValueForTesting(double v) { max_ = v; }
  void setThumbImage(ImageRef image, unsigned state) { thumbs_[state] = std::move(image); }
  ImageRef thumbImageForState(unsigned state) const;
  void setMinimumTrackTintColor(Color c) { minTrack_ = c; }
  const Color& minimumTrackTintColor() const { return minTrack_; }
  void setMaximumTrackTintColor(Color c) { maxTrack_ = c; }
  const Color& maximumTrackTintColor() const { return maxTrack_; }

  void touchesMoved(const std::vector<Touch*>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;
  // A finger dragging the thumb moves the thumb: the pans of the views behind (a screen's swipe
  // back, a scroll view) do not begin.
  bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const override;
  std::string dumpDetails() const override;

 private:
  void follow(const Touch& touch, const Event& event);
  double value_ = 0, min_ = 0, max_ = 1;
  bool continuous_ = true;
  std::map<unsigned, ImageRef> thumbs_;
  Color minTrack_ = Color::rgb255(0, 122, 255), maxTrack_ = Color::rgb255(183, 183, 183);
};

// The dots under a pager.
class PageControl : public Control {
 public:
  int64_t numberOfPages() const { return pages_; }
  void setNumberOfPages(int64_t n);
  int64_t currentPage() const { return current_; }
  void setCurrentPage(int64_t page);
  bool hidesForSinglePage() const { return hidesForSingle_; }
  void setPageIndicatorTintColorForTesting(Color c) { indicator_ = c; }
  const Color& pageIndicatorTintColor() const { return indicator_; }
  void setCurrentPageIndicatorTintColorForTesting(Color c) { currentIndicator_ = c; }
  const Color& currentPageIndicatorTintColor() const { return currentIndicator_; }
  // 7 pt dots 9 pt apart.
  Size sizeForNumberOfPages(int64_t n) const { return {n > 0 ? n * 7 + (n - 1) * 9.0 : 0, 37}; }
  std::string dumpDetails() const override;

 private:
  int64_t pages_ = 0, current_ = 0;
  bool hidesForSingle_ = false;
  Color indicator_ = Color::white(1, 0.2), currentIndicator_ = Color::white();
};

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinner; hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  ActivityIndicatorStyle style() const { return style_; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  std::string dumpDetails() const override { return animating_ ? " animating" : ""; }

 private:
  ActivityIndicatorStyle style_;
  bool animating_ = false, hidesWhenStopped_ = true;
};

}  // namespace ui
