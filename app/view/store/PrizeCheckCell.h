/*
 * Declares a table row that holds a shared prize and reaches its owner through a delegate
 * reference. PrizeListController calls updateCell and then setDelegate on each row it dequeues, so
 * a reused row is refilled before it is handed to the table.
 */
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "view/store/PrizeCheckCellDelegate.h"

#include <memory>

class AutoZoomImageView;
class PrizeModel;

// A won-item row: thumbnail, title, source, the validity and the claim button, which an expired
// prize loses.
class PrizeCheckCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "PrizeCheckCell";
  static constexpr const char* kIdentifier = "PrizeCheckCellIdntifier";

  using ui::TableViewCell::TableViewCell;
  void awakeFromNib() override;

  // The list controller passes null when the row index lies outside its data, so null has to be
  // accepted here.
  void updateCell(const std::shared_ptr<PrizeModel>& prize);
  void receive();

  const std::shared_ptr<PrizeModel>& prizeModel() const { return prizeModel_; }
  PrizeCheckCellDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(PrizeCheckCellDelegate* value) { delegate_.set(value); }

  // Outlets.
  std::shared_ptr<AutoZoomImageView> picSmall;
  std::shared_ptr<ui::Label> contentLabel, sourceLabel;
  std::shared_ptr<ui::Button> timeBtn, receiveBtn;
  double sourceLabelHeightConstraint = 0;

  // Frames from the constraint.
  void layoutRow();

 private:
  std::shared_ptr<PrizeModel> prizeModel_;
  ui::DelegateRef<PrizeCheckCellDelegate> delegate_;
};
