#pragma once

#include "view/content/CommentViewDelegate.h"

#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <vector>

class CommentModel;

// The recent-comments block an article carries: a table exactly as high as the few comments it
// shows, closed by a "更多评论..." row that asks the delegate for the full list.
class CommentView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "CommentView";
  static constexpr const char* kMoreTitle = "更多评论...";
  static constexpr double kMoreRowHeight = 44;

  static std::shared_ptr<CommentView> loadFromNib();
  // The block's height for these comments at a screen width: each comment 49 + its parts (summed
  // in whole points), then the closing row.
  static int32_t totalHeight(const std::vector<std::shared_ptr<CommentModel>>& comments, double screenWidth);

  std::shared_ptr<ui::TableView> tableView;

  const std::vector<std::shared_ptr<CommentModel>>& comments() const { return comments_; }
  // Stores the comments, sizes the table and the block, reloads; answers the total height.
  int32_t setComments(std::vector<std::shared_ptr<CommentModel>> comments);
  double getCommtentViewHeight() const { return frame().height(); }
  std::shared_ptr<CommentViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<CommentViewDelegate>& d) { delegate_ = d; }
  void loadMore(ui::Control* sender);

  void awakeFromNib() override;
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::vector<std::shared_ptr<CommentModel>> comments_;
  std::weak_ptr<CommentViewDelegate> delegate_;
};
