#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

// A poll option to choose: the check mark and the option's text.
class WillVoteTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "WillVoteTableViewCell";
  static constexpr const char* kReuseIdentifier = "willvotecell";

  using ui::TableViewCell::TableViewCell;
  static std::shared_ptr<WillVoteTableViewCell> loadFromNib();

  std::shared_ptr<ui::Button> voteButton;
  std::shared_ptr<ui::Label> itemLabel;

  // The text and the check mark (multiple-choice or single-choice look, on or off).
  void show(const std::string& option, bool multiple, bool chosen);
  void layoutSubviews() override;
};
