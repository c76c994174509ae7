#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "view/store/PrizeListCellDelegate.h"

#include <memory>
#include <string>

class AutoZoomImageView;
class PrizeModel;

// An exchange-record row: thumbnail, title, source, the SMS code with its renew button while the
// prize waits to be collected, otherwise the record's status text.
class PrizeListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "PrizeListCell";
  static constexpr const char* kIdentifier = "PrizeListCellIdntifier";
  static constexpr double kCodeLineHeight = 20;
  static constexpr double kTitleMaxHeight = 40;
  static constexpr double kTitleClampedHeight = 42;

  using ui::TableViewCell::TableViewCell;
  void awakeFromNib() override;

  void updateCell(const std::shared_ptr<PrizeModel>& prize);
  void refresh();

  // What the console line of a row shows of its code: the code never reaches the log.
  static std::string maskedCode(const std::string& code);
  // The code the row shows: the record's `fre_return_code` when it can be a code (at most
  // kMostCodeLength letters or digits), else none, and the row shows the record's status instead.
  static constexpr size_t kMostCodeLength = 12;
  static std::string shownCode(const PrizeModel& record);

  const std::shared_ptr<PrizeModel>& prizeModel() const { return prizeModel_; }
  PrizeListCellDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(PrizeListCellDelegate* value) { delegate_.set(value); }

  // Outlets.
  std::shared_ptr<AutoZoomImageView> picSmall;
  std::shared_ptr<ui::Label> contentLabel, sourceLabel;
  std::shared_ptr<ui::Button> codeBtn, refreshBtn, receiveBtn;
  double contentLableHeightConstraint = 0, codeBtnHeightConstraint = kCodeLineHeight, receiveBtnHeightConstraint = 22,
         sourceLableHeightConstraint = 0;

  // Frames from the constraints.
  void layoutRow();

 private:
  std::shared_ptr<PrizeModel> prizeModel_;
  ui::DelegateRef<PrizeListCellDelegate> delegate_;
};
