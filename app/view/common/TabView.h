#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

// One tab of the pager's strip: a transparent view holding the tab's content, with a hairline at
// its bottom and, while selected, a thicker indicator line.
class TabView : public ui::View {
 public:
  // The selection line as it is drawn: from (0, height − 0.5) to (width, height − 0.5).
  struct Line {
    ui::Point from, to;
    double width;
    ui::Color color;
  };

  TabView();
  static std::shared_ptr<TabView> initWithFrame(const ui::Rect& frame);

  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  const ui::Color& indicatorColor() const { return indicatorColor_; }
  void setIndicatorColor(const ui::Color& color);
  ui::Label* lineLable() const { return lineLable_.get(); }
  // What the tab draws of its own now (only the selection line, when selected), in its bounds.
  std::optional<Line> drawnLine() const;
  std::string dumpDetails() const override { return selected_ ? " selected" : ""; }
  void layoutSubviews() override;

 private:
  void placeIndicator();

  std::shared_ptr<ui::Label> lineLable_;
  // The selection line: the lowest subview, so the hairline covers its lower half point.
  std::shared_ptr<ui::View> indicator_;
  ui::Color indicatorColor_ = ui::Color::rgb255(234, 25, 22, 0.75);
  bool selected_ = false;
};
