/*
 * Builds the channel picker's row in code and fills it with a channel's name. The builder is
 * registered under the cell's interface name, and `load` asks the nib loader for that name, so the
 * registration has to run before the first load.
 */
#include "view/upload/ChoiceCategoryTableViewCell.h"

#include "lib/DataCenter/models/upload/ChoiceChannelsModel.h"

#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kChannelRowHeight = 53;

ui::Nib::Objects buildChoiceCategoryCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<ChoiceCategoryTableViewCell>();
  cell->setFrame(ui::Rect(0, 0, w, kChannelRowHeight));
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  content.setBackgroundColor(ui::Color::white());
  // The label stops half a point short of the row, from 0 to 52.5, and the separator line takes
  // the strip from 52.5 to 53.
  cell->titlelabel = std::make_shared<ui::Label>(ui::Rect(15, 0, w - 30, kChannelRowHeight - 0.5));
  cell->titlelabel->setFont(ui::Font::systemFont(16));
  cell->titlelabel->setTextColor(ui::Color::rgb255(68, 68, 68));
  content.addSubview(cell->titlelabel);
  auto line = std::make_shared<ui::View>(ui::Rect(0, kChannelRowHeight - 0.5, w, 0.5));
  line->setBackgroundColor(ui::Color::rgb255(232, 232, 232));
  content.addSubview(line);
  return {cell};
}

}  // namespace

std::shared_ptr<ChoiceCategoryTableViewCell> ChoiceCategoryTableViewCell::load() {
  return ui::Nib::loadFirst<ChoiceCategoryTableViewCell>(kInterfaceFile);
}

void ChoiceCategoryTableViewCell::reSetCellWith(const std::vector<std::shared_ptr<ChoiceChannelsModel>>& channels,
                                                const ui::IndexPath& path) {
  // A row outside the list leaves the cell's text as it was instead of reading past the end.
  if (path.row < 0 || static_cast<size_t>(path.row) >= channels.size() || !titlelabel) return;
  // A channel without a name sets an empty text, which also clears the name a reused cell showed
  // before.
  titlelabel->setText(channels[static_cast<size_t>(path.row)]->name.value_or(""));
}

TVAPP_INTERFACE_REGISTRATIONS(ChoiceCategoryTableViewCell) {
  ui::Nib::registerBuilder(ChoiceCategoryTableViewCell::kInterfaceFile, buildChoiceCategoryCell);
}
