/*
 * Requests the live channels and stations of one category and shows them as a two-section table. A
 * reply fills the full list of each section, from which a shorter list of visible rows is cut; the
 * table callbacks read rows from the visible lists and decide on the footers by comparing the two.
 * Footer taps switch a section between its folded and full form, and row taps push the player page
 * for the record. load() starts the cycle, either from outside or from the table's refresh header.
 */
#include "view/media/MediaLiveView.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/common/ViewTool.h"
#include "view/media/MediaFMLiveController.h"
#include "view/media/MediaLiveListFmCell.h"
#include "view/media/MediaLiveListTvCell.h"
#include "view/media/MediaTVVideoController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

// The interface file: a page-sized view with its table.
ui::Nib::Objects buildLiveView(ui::Responder*) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto view = std::make_shared<MediaLiveView>();
  view->setFrame(screen);
  view->setBackgroundColor(ui::Color::white());
  view->tableView = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()));
  view->tableView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view->addSubview(view->tableView);
  return {view};
}

// The first records of a list: all of them up to six.
std::vector<std::shared_ptr<LiveModel>> foldedPart(const std::vector<std::shared_ptr<LiveModel>>& records) {
  // Four records give four and nine give six, so the end iterator never passes the end of the
  // list.
  const size_t n = std::min(records.size(), MediaLiveView::kFoldedCount);
  return {records.begin(), records.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The records of one element of the reply's `lists`, when it is a dictionary with a `data` array.
bool recordsOf(const Json& element, std::vector<std::shared_ptr<LiveModel>>& out) {
  // Each early return leaves `out` untouched, so a malformed element keeps the records that
  // section already had.
  if (!element.is_object()) return false;
  auto it = element.find("data");
  if (it == element.end() || !it->is_array()) return false;
  out = modelsFromArray<LiveModel>(*it);
  return true;
}

const ui::Color kLineColor = ui::Color::rgb255(239, 239, 239);

}  // namespace

// Expects tableView to be set already, as the builder does; without it only the HUD flag is set.
// No request starts here, so the category can still be set before the first load().
void MediaLiveView::awakeFromNib() {
  ui::View::awakeFromNib();
  iShowHUD_ = true;
  if (!tableView) return;
  tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // Stays hidden until showReply() has something to lay out, so section headers don't stand over
  // empty lists during the first request.
  tableView->setHidden(true);
  tableView->setDataSource(this);
  tableView->setTableDelegate(this);
  addHeaderWithTarget(*tableView, this, &MediaLiveView::load);
}

void MediaLiveView::load() {
  // The HUD covers loads only until the first answer; after that the flag is off and a refresh
  // shows just the table's own header.
  if (iShowHUD_) AlertTool::showHUD("");
  // The callbacks hold the view weakly: a pending request doesn't keep it alive, and an answer
  // that comes after it is gone is dropped.
  std::weak_ptr<MediaLiveView> weak = sharedAs<MediaLiveView>();
  MobService::sharedInstance().requestWithInfo(
      Json{{"catid", catid_}}, kLiveAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->showReply(reply);
      },
      [weak](const std::string& error) {
        if (auto self = weak.lock()) self->showFailure(error);
      });
}

void MediaLiveView::showReply(const ResponseModel& reply) {
  // The flag must still have its old value here, as it tells whether load() put up a HUD; it is
  // cleared only at the end.
  if (iShowHUD_) AlertTool::dismissHUD();
  if (tableView) headerEndRefreshing(*tableView);
  if (reply.code() != 0) {
    AlertTool::showMessage(reply.refusalText());
  } else {
    const Json& data = reply.data();
    // Stays null when the data is not an object or has no `lists`, and the sections then keep
    // their records.
    const Json* lists = data.is_object() && data.contains("lists") ? &data["lists"] : nullptr;
    // Both sections come in one list; a shorter one replaces neither.
    if (lists && lists->is_array() && lists->size() >= 2) {
      // Position decides the section: element 0 is television, element 1 is radio. Each is taken
      // on its own, so one bad element doesn't stop the other from being replaced.
      recordsOf((*lists)[0], tvLives_);
      recordsOf((*lists)[1], fmLives_);
    }
    // Cut again after every accepted reply, so a section the reader had unfolded folds back to six
    // rows on refresh.
    showTvLives_ = foldedPart(tvLives_);
    showFmLives_ = foldedPart(fmLives_);
  }
  if (tableView) {
    // Done for a refusal too: the table then appears with whatever records it already holds.
    tableView->setHidden(false);
    tableView->reloadData();
  }
  iShowHUD_ = false;
}

// A failed request leaves both lists as they were and doesn't reload the table; it ends the
// refresh header and the HUD and shows the error.
void MediaLiveView::showFailure(const std::string& error) {
  if (tableView) headerEndRefreshing(*tableView);
  if (iShowHUD_) AlertTool::dismissHUD();
  AlertTool::showMessage(error);
  iShowHUD_ = false;
}

const std::vector<std::shared_ptr<LiveModel>>& MediaLiveView::all(int64_t section) const {
  // Any section number other than TvSection is answered with the radio list; shown() and toggle()
  // follow the same rule.
  return section == TvSection ? tvLives_ : fmLives_;
}

const std::vector<std::shared_ptr<LiveModel>>& MediaLiveView::shown(int64_t section) const {
  return section == TvSection ? showTvLives_ : showFmLives_;
}

void MediaLiveView::toggle(int64_t section) {
  auto& part = section == TvSection ? showTvLives_ : showFmLives_;
  const auto& records = all(section);
  // Comparing sizes tells the state, so no separate flag is kept. With nine records and six shown,
  // 6 < 9 brings all nine; on the next tap 9 < 9 fails and the list is cut back to six.
  part = part.size() < records.size() ? records : foldedPart(records);
  // Reloads the footers along with the rows, so the caption and the arrow change with the state.
  if (tableView) tableView->reloadData();
}

void MediaLiveView::touchTvSection() { toggle(TvSection); }

void MediaLiveView::touchFmSection() { toggle(FmSection); }

int64_t MediaLiveView::tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) {
  return static_cast<int64_t>(shown(section).size());
}

ui::TableViewCellRef MediaLiveView::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  const auto& records = shown(indexPath.section);
  // An index outside the visible list gives a null record, which both cells accept and show as a
  // blank title.
  std::shared_ptr<LiveModel> record = indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < records.size()
                                          ? records[static_cast<size_t>(indexPath.row)]
                                          : nullptr;
  if (indexPath.section == TvSection) {
    // A cell is loaded for every request instead of being taken from a reuse queue, so no row
    // carries over state from another.
    if (auto cell = ui::Nib::loadFirst<MediaLiveListTvCell>(MediaLiveListTvCell::kInterfaceFile)) {
      cell->updateCell(record);
      return cell;
    }
  } else if (auto cell = ui::Nib::loadFirst<MediaLiveListFmCell>(MediaLiveListFmCell::kInterfaceFile)) {
    cell->updateCell(record);
    return cell;
  }
  // Reached when the interface file yields no cell; a plain one is returned so the table still
  // gets a valid object.
  return std::make_shared<ui::TableViewCell>();
}

double MediaLiveView::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  return indexPath.section == TvSection ? MediaLiveListTvCell::kRowHeight : MediaLiveListFmCell::kRowHeight;
}

std::shared_ptr<ui::View> MediaLiveView::tableViewViewForHeaderInSection(ui::TableView&, int64_t section) {
  const double width = ui::Screen::mainBounds().width();
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, 40));
  header->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  // Only the second section draws a line along its top, which parts it from the section above.
  if (section == FmSection) {
    auto top = std::make_shared<ui::View>(ui::Rect(0, 0, width, 1));
    top->setBackgroundColor(kLineColor);
    header->addSubview(top);
  }
  auto title = std::make_shared<ui::Button>(ui::Rect(25, 0, 120, 40));
  // The button serves only to set an icon beside a text, so it takes no touches.
  title->setUserInteractionEnabled(false);
  title->titleLabel().setFont(ui::Font::boldSystemFont(15));
  title->setTitleColor(ui::Color::rgb255(63, 92, 169), ui::ControlStateNormal);
  title->setImage(ui::Image::named(section == TvSection ? "media_tv" : "media_fm"), ui::ControlStateNormal);
  title->setTitle(section == TvSection ? "电视直播" : "电台直播", ui::ControlStateNormal);
  title->setImageEdgeInsets(ui::EdgeInsets{0, 0, 0, 10});
  header->addSubview(title);
  auto bottom = std::make_shared<ui::View>(ui::Rect(0, 39, width, 1));
  bottom->setBackgroundColor(kLineColor);
  header->addSubview(bottom);
  // Shares y 39 with the grey line and is added after it, so it covers the first 120 pt under the
  // title in red.
  auto accent = std::make_shared<ui::View>(ui::Rect(25, 39, 120, 1));
  accent->setBackgroundColor(ui::Color::rgb255(230, 77, 72));
  header->addSubview(accent);
  return header;
}

double MediaLiveView::tableViewHeightForFooterInSection(ui::TableView&, int64_t section) {
  // Must agree with the footer view built below. Six records need no switch and get 0.1 pt; seven
  // get the 44 pt footer.
  return all(section).size() <= kFoldedCount ? 0.1 : 44;
}

std::shared_ptr<ui::View> MediaLiveView::tableViewViewForFooterInSection(ui::TableView&, int64_t section) {
  const double width = ui::Screen::mainBounds().width();
  const bool folds = all(section).size() > kFoldedCount;
  auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, width, folds ? 44 : 0.1));
  footer->setBackgroundColor(ui::Color::white());
  if (!folds) return footer;
  // The same comparison as in toggle(), so the caption names what the next tap will do.
  const bool folded = shown(section).size() < all(section).size();
  auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, width, 44));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(ui::Color::rgb255(89, 89, 89));
  label->setFont(ui::Font::systemFont(section == TvSection ? 16 : 15));
  label->setText(folded ? kUnfoldText : kFoldText);
  label->setUserInteractionEnabled(false);
  auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, width, 44));
  button->setImage(ui::Image::named(folded ? "media_more_down" : "media_more_up"), ui::ControlStateNormal);
  // The left inset pushes the arrow to the right of the centred caption.
  button->setImageEdgeInsets(ui::EdgeInsets{0, 85, 0, 0});
  if (section == TvSection)
    button->addTarget(this, &MediaLiveView::touchTvSection, ui::ControlEventTouchUpInside);
  else
    button->addTarget(this, &MediaLiveView::touchFmSection, ui::ControlEventTouchUpInside);
  // The text lies under the button's face, so a tap on the text is a tap on the button.
  button->insertSubview(label, 0);
  footer->addSubview(button);
  return footer;
}

void MediaLiveView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Comes before the checks, so the row loses its highlight even when no page opens.
  table.deselectRow(path, true);
  const auto& records = shown(path.section);
  // Checked against the visible list, the one the row numbers refer to, not the full one.
  if (path.row < 0 || static_cast<size_t>(path.row) >= records.size()) return;
  const auto& record = records[static_cast<size_t>(path.row)];
  auto* host = ViewTool::viewController(this);
  auto* nav = host ? host->navigationController() : nullptr;
  if (!nav) return;
  if (path.section == TvSection) {
    if (auto page = screenFromInterfaceFile<MediaTVVideoController>()) {
      page->setLiveModel(record);
      nav->pushViewController(page, true);
    }
  } else if (auto page = screenFromInterfaceFile<MediaFMLiveController>()) {
    page->setLiveModel(record);
    nav->pushViewController(page, true);
  }
}

TVAPP_INTERFACE_REGISTRATIONS(MediaLiveView) { ui::Nib::registerBuilder(MediaLiveView::kInterfaceFile, buildLiveView); }
