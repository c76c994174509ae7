/*
 * Builds and fills the television row of the live list. The registered builder lays out the labels
 * and the replay button; updateCell then stores the channel and derives the rest from it, showing
 * the button only while a programme is on air. A tap on the button uses the stored channel to push
 * its schedule onto the navigation stack of the controller that hosts the row.
 */
#include "view/media/MediaLiveListTvCell.h"

#include "lib/DataCenter/models/media/BillcontentModel.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/common/ViewTool.h"
#include "view/media/MediaPlaybillController.h"

#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr int64_t kReplayButtonTag = 1;

// The interface file: a 61 pt row with the channel name over the programme on air, and the replay
// button at the right end.
ui::Nib::Objects buildTvCell(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto cell =
      std::make_shared<MediaLiveListTvCell>(ui::TableViewCellStyle::Default, MediaLiveListTvCell::kInterfaceFile);
  cell->setFrame(ui::Rect(0, 0, width, MediaLiveListTvCell::kRowHeight));
  // Both labels end at width - 95, which leaves 10 pt before the button's holder at width - 85. On
  // a 375 pt screen that is 25 to 280, with the button from 290 to 360.
  cell->nameLabel = std::make_shared<ui::Label>(ui::Rect(25, 10, width - 120, 22));
  cell->nameLabel->setFont(ui::Font::systemFont(16));
  cell->nameLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  cell->liveingLabel = std::make_shared<ui::Label>(ui::Rect(25, 34, width - 120, 18));
  cell->liveingLabel->setFont(ui::Font::systemFont(12));
  cell->liveingLabel->setTextColor(ui::Color::rgb255(139, 139, 139));
  cell->replayView = std::make_shared<ui::View>(ui::Rect(width - 85, 15, 70, 30));
  auto replay = std::make_shared<ui::Button>(ui::Rect(0, 0, 70, 30));
  replay->setTag(kReplayButtonTag);
  replay->setTitle("回看", ui::ControlStateNormal);
  replay->setTitleColor(ui::Color::rgb255(226, 73, 69), ui::ControlStateNormal);
  replay->titleLabel().setFont(ui::Font::systemFont(13));
  replay->layer().cornerRadius = 4;
  replay->layer().borderWidth = 1;
  replay->layer().borderColor = ui::Color::rgb255(226, 73, 69);
  // The cell itself is the target, so a tap runs replay() with the channel of the row it belongs
  // to.
  replay->addTarget(cell.get(), &MediaLiveListTvCell::replay, ui::ControlEventTouchUpInside);
  cell->replayView->addSubview(replay);
  auto line = std::make_shared<ui::View>(ui::Rect(25, 60, width - 25, 1));
  line->setBackgroundColor(ui::Color::rgb255(239, 239, 239));
  cell->contentView().addSubview(cell->nameLabel);
  cell->contentView().addSubview(cell->liveingLabel);
  cell->contentView().addSubview(cell->replayView);
  cell->contentView().addSubview(line);
  return {cell};
}

}  // namespace

void MediaLiveListTvCell::updateCell(const std::shared_ptr<LiveModel>& model) {
  // Stored first because getCurrentBillContent() reads liveModel_; in the other order the row
  // would show the programme of the record before.
  liveModel_ = model;
  if (nameLabel) nameLabel->setText(model ? model->title.value_or("") : std::string());
  auto current = getCurrentBillContent();
  if (liveingLabel) liveingLabel->setText(current ? "正在播放：" + current->title.value_or("") : "暂无节目单");
  // No entry on air, which includes a null record, hides the button along with its holder.
  if (replayView) replayView->setHidden(!current);
}

std::shared_ptr<BillcontentModel> MediaLiveListTvCell::getCurrentBillContent() const {
  return liveModel_ ? liveModel_->currentBillcontent() : nullptr;
}

void MediaLiveListTvCell::replay() {
  auto* host = ViewTool::viewController(this);
  auto* nav = host ? host->navigationController() : nullptr;
  // Without a hosting navigation controller or a channel the tap does nothing.
  if (!nav || !liveModel_) return;
  auto schedule = std::make_shared<MediaPlaybillController>();
  // Set before the push, since the schedule reads the channel's playbillid when its view loads.
  schedule->setLiveModel(liveModel_);
  nav->pushViewController(schedule, true);
}

TVAPP_INTERFACE_REGISTRATIONS(MediaLiveListTvCell) {
  ui::Nib::registerBuilder(MediaLiveListTvCell::kInterfaceFile, buildTvCell);
}
