#pragma once

#include "platform/ui/DelegateRef.h"
#include "platform/ui/Label.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// A stretch of a rich text that a touch can select: a web address or a telephone number.
struct TextRun {
  enum Type : int { Telephone = 0, Link = 1 };
  int type = Link;
  std::string text;
  size_t begin = 0;  // byte offsets into the view's text
  size_t end = 0;
  bool operator==(const TextRun&) const = default;
};

class RichTextView;

class RichTextViewDelegate {
 public:
  virtual ~RichTextViewDelegate() = default;
  virtual void richTextViewDidSelectRun(RichTextView& view, const TextRun& run) = 0;
};

// A wrapped text that finds the addresses and telephone numbers in it and reports the one under a
// touch. Addresses start with a scheme ("xyz://") or "www."; a telephone number is a stretch of
// digits, "+" and "-" holding at least seven digits. Text runs from the view's top-left corner,
// laid out by the platform's text model, so a point maps to a character the way it is drawn.
class RichTextView : public Label {
 public:
  RichTextView();
  explicit RichTextView(const Rect& frame) : RichTextView() { setFrame(frame); }

  // The runs of a text, in text order.
  static std::vector<TextRun> findRuns(std::string_view text);

  std::vector<TextRun> runs() const { return findRuns(text()); }
  // The run under a point in the view's own coordinates, or none.
  std::optional<TextRun> runAt(Point point) const;
  // A touch at a point: the delegate learns the run under it, when there is one.
  void touchAt(Point point);

  RichTextViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(RichTextViewDelegate* value) { delegate_.set(value); }

  std::string className() const override { return "RichTextView"; }

 private:
  DelegateRef<RichTextViewDelegate> delegate_;
};

}  // namespace ui
