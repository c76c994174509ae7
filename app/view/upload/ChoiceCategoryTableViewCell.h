/*
 * Declares the picker's row cell, made through `load` and filled through `reSetCellWith`.
 */
#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <vector>

class ChoiceChannelsModel;

// One row of the channel picker: the channel's name.
class ChoiceCategoryTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "ChoiceCategoryTableViewCell";
  static std::shared_ptr<ChoiceCategoryTableViewCell> load();

  void reSetCellWith(const std::vector<std::shared_ptr<ChoiceChannelsModel>>& channels, const ui::IndexPath& path);

  // Public because the builder, a free function, creates it; it is null until then.
  std::shared_ptr<ui::Label> titlelabel;
};
