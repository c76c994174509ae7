#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

#include <memory>

// The profile page's avatar row: the signed-in user's picture in a circle.
class UserInfoAvatarListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "UserInfoAvatarListCell";
  static constexpr const char* kPlaceholder = "uc_default_head";
  // The row shows no text; a script reaches it by this tag.
  static constexpr int64_t kCellTag = 1051;

  static std::shared_ptr<UserInfoAvatarListCell> load();

  std::shared_ptr<ui::ImageView> avatarView;
  std::shared_ptr<ui::View> line;
  double lineHeightConstraint = 1;

  // Rounds the picture and loads the signed-in user's avatar over the placeholder.
  void awakeFromNib() override;
};
