#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class ContentModel;

// A related item under an article: a small round mark and the item's title at the height the
// title needs.
class RelationNewsCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "RelationNewsCell";
  // The title is measured this much narrower than the screen.
  static constexpr double kTitleWidthCut = 35;

  using ui::TableViewCell::TableViewCell;
  static std::shared_ptr<RelationNewsCell> loadFromNib();

  std::shared_ptr<ui::Label> titLabel, pointLabel;
  double titleLableHeightConstraint = 0;

  void awakeFromNib() override;
  void updateCell(const std::shared_ptr<ContentModel>& item);
  void layoutSubviews() override;
};
