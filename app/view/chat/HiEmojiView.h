#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>
#include <vector>

class HiEmojiView;

class HiEmojiViewDelegate {
 public:
  virtual ~HiEmojiViewDelegate() = default;
  virtual void didSelectedEmojiCode(const std::string& emoji) = 0;
  virtual void didReceiveCancel() = 0;
  // Declared for the screens; this panel never sends them.
  virtual void willShow(HiEmojiView&) {}
  virtual void willHide(HiEmojiView&) {}
};

// The emoji panel that slides up from the bottom edge in place of the keyboard: pages of 23 emoji
// and a delete key, with a page indicator.
class HiEmojiView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kHeight = 216;
  static constexpr int kEmojiPerPage = 23;
  static constexpr int kSlotsPerPage = 24;
  static constexpr int kColumns = 6;
  static constexpr int64_t kEmojiTagBase = 100;
  static constexpr double kAnimationDuration = 0.3;

  // initWithFixedFrame: a panel just below the screen's bottom edge.
  static std::shared_ptr<HiEmojiView> createWithFixedFrame();
  explicit HiEmojiView(const ui::Rect& frame);

  std::shared_ptr<HiEmojiViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HiEmojiViewDelegate>& delegate) { delegate_ = delegate; }

  // The input bar rides on top of the panel (none: only the panel moves).
  void showWithView(ui::View* inputBar);
  void hideWithView(ui::View* inputBar);
  bool isShowing() const;
  void loadEmojiViewByStrArray(const std::vector<std::string>& emoji);
  void emojiBtnOnClicked(ui::Button* button);
  void delBtnOnClicked(ui::Button* button);
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  const std::vector<std::string>& emojiStrArray() const { return emojiStrArray_; }
  ui::ScrollView* contentView() const { return contentView_.get(); }
  ui::PageControl* pageControl() const { return pagecrl_.get(); }
  // The name of the last slide ("popup" or "popdown").
  const std::string& lastAnimationName() const { return lastAnimation_; }

  // Where slot i (counted over all pages) lies, for a panel of width W.
  static ui::Rect slotFrame(int slot, double width);

  std::string className() const override { return "HiEmojiView"; }

 private:
  void build();
  double hostHeight() const;
  std::weak_ptr<HiEmojiViewDelegate> delegate_;
  std::shared_ptr<ui::ScrollView> contentView_;
  std::shared_ptr<ui::PageControl> pagecrl_;
  std::vector<std::string> emojiStrArray_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::string lastAnimation_;
};
