#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

// One row of the user centre's menu: an icon, a title and a bottom separator.
class UserCenterListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "UserCenterListCell";
  static constexpr double kRowHeight = 44;

  // A fresh cell from the interface file.
  static std::shared_ptr<UserCenterListCell> load();

  std::shared_ptr<ui::ImageView> imgView;
  std::shared_ptr<ui::Label> titLabel;
  std::shared_ptr<ui::Label> line;
  // The separator's height, applied to `line` when the cell is loaded.
  double lineHeightConstraint = 1;

  void awakeFromNib() override;
  void updateCell(const ui::ImageRef& image, const std::string& title);
  void hiddenSepLine();
};
