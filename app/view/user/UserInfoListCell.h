#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

// A row of the profile page: icon, title, the current value, and the edit hint with its arrow.
class UserInfoListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "UserInfoListCell";
  static constexpr const char* kEditHint = "修改";

  static std::shared_ptr<UserInfoListCell> load();

  std::shared_ptr<ui::ImageView> imgView;
  std::shared_ptr<ui::Label> titLabel, valueDesLabel, eidtDesLabel;
  std::shared_ptr<ui::ImageView> arView;
  std::shared_ptr<ui::View> line;
  double lineHeightConstraint = 1;

  void awakeFromNib() override;
  void updateCell(const ui::ImageRef& image, const std::string& title, const std::string& valueDes, bool isShowEditDes);
  void hiddenSepLine();
};
