#pragma once

#include "view/common/AutoZoomImageView.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

// A row of the side menu, from the interface file "MenuCell": the entry's icon and name. The name
// is larger and blue while the row is selected or highlighted, grey otherwise.
class MenuCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "MenuCell";

  using ui::TableViewCell::TableViewCell;
  void setSelected(bool selected, bool animated) override;
  void setHighlighted(bool highlighted, bool animated) override;

  AutoZoomImageView* iconImgView() const { return iconImgView_.lock().get(); }
  ui::Label* titleLab() const { return titleLab_.lock().get(); }
  void setIconImgView(const std::shared_ptr<AutoZoomImageView>& v) { iconImgView_ = v; }
  void setTitleLab(const std::shared_ptr<ui::Label>& v) { titleLab_ = v; }

 private:
  void restyleTitle();

  std::weak_ptr<AutoZoomImageView> iconImgView_;
  std::weak_ptr<ui::Label> titleLab_;
};
