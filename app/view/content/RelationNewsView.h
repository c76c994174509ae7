#pragma once

#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <vector>

class ContentModel;

// The related items under an article, one title per row; a tap opens the item as one opened from
// a related list, on the navigation stack of the screen that holds the block.
class RelationNewsView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "RelationNewsView";
  static constexpr double kRowPadding = 20;
  static constexpr double kBlockPadding = 50;

  static std::shared_ptr<RelationNewsView> loadFromNib();
  // A row's height: the title at the screen width less 35 in the bold system font of 18, plus 20.
  static double rowHeight(const ContentModel& item, double screenWidth);
  // The block's height: every row in whole points, then 50.
  static int32_t blockHeight(const std::vector<std::shared_ptr<ContentModel>>& items, double screenWidth);

  std::shared_ptr<ui::TableView> tableView;

  const std::vector<std::shared_ptr<ContentModel>>& relationNews() const { return relationNews_; }
  void setRelationNews(std::vector<std::shared_ptr<ContentModel>> items);
  ui::ViewController* viewController() const { return viewController_; }

  void awakeFromNib() override;
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::vector<std::shared_ptr<ContentModel>> relationNews_;
  ui::ViewController* viewController_ = nullptr;
};
