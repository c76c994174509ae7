/*
 * Lays out an article's recent comments in a table that does not scroll and is sized to its
 * content. setComments drives it: it drops null entries, takes the height from totalHeight,
 * resizes the table and the view around it, then reloads. The table calls back into the view,
 * which is its data source and delegate, for one row per comment and a closing row at index
 * comments_.size(). That row's button calls loadMore, which passes the tap to the delegate if it
 * still exists.
 */
#include "view/content/CommentView.h"

#include "lib/DataCenter/models/content/CommentModel.h"
#include "view/comments/CommentCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

ui::Nib::Objects buildCommentView(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto view = std::make_shared<CommentView>();
  view->setFrame(ui::Rect(0, 0, w, CommentView::kMoreRowHeight));
  view->setBackgroundColor(ui::Color::white());
  view->tableView =
      std::make_shared<ui::TableView>(ui::Rect(0, 0, w, CommentView::kMoreRowHeight), ui::TableViewStyle::Plain);
  view->tableView->setScrollEnabled(false);
  view->addSubview(view->tableView);
  return {view};
}

double commentViewPartsSum(const CommentModel& comment) {
  double sum = 0;
  for (double h : CommentCell::contentHeight(comment.content)) sum += h;
  return sum;
}

}  // namespace

std::shared_ptr<CommentView> CommentView::loadFromNib() { return ui::Nib::loadFirst<CommentView>(kInterfaceFile); }

int32_t CommentView::totalHeight(const std::vector<std::shared_ptr<CommentModel>>& comments, double screenWidth) {
  double total = 0;
  for (const auto& comment : comments) {
    if (!comment) continue;
    double s = 0;
    // Drops the fraction after each part, not once at the end: parts of 20.6 and 18.7 give 20,
    // then 38, where a plain sum gives 39.3.
    for (double h : CommentCell::contentHeight(comment->content, screenWidth)) s = std::trunc(s + h);
    total += s + CommentCell::kHeaderHeight;
  }
  // Counted even without comments, so an empty list gives 44.
  total += kMoreRowHeight;
  return static_cast<int32_t>(total);
}

void CommentView::awakeFromNib() {
  if (!tableView) return;
  tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // Has to come before the first dequeue, which asks for CommentCell by this same identifier.
  tableView->registerNib(CommentCell::kInterfaceFile, CommentCell::kReuseIdentifier);
  const ui::Rect f = tableView->frame();
  tableView->setFrame(ui::Rect(f.x(), f.y(), ui::Screen::mainBounds().width(), f.height()));
  tableView->setDataSource(this);
  tableView->setTableDelegate(this);
}

int32_t CommentView::setComments(std::vector<std::shared_ptr<CommentModel>> comments) {
  comments_ = std::move(comments);
  // The row methods dereference the entries of comments_ without a null check and count them as
  // rows, so nulls must go before the reload.
  std::erase(comments_, nullptr);
  const double w = ui::Screen::mainBounds().width();
  const int32_t total = totalHeight(comments_, w);
  if (tableView) {
    const ui::Rect t = tableView->frame();
    tableView->setFrame(ui::Rect(t.x(), t.y(), w, total));
    const ui::Rect f = frame();
    // The view ends where the table ends, so a table placed below the top adds its y: y = 10 and a
    // total of 131 give a height of 141, while 131 is returned.
    setFrame(ui::Rect(f.x(), f.y(), w, tableView->frame().maxY()));
    tableView->reloadData();
  }
  return total;
}

void CommentView::loadMore(ui::Control*) {
  if (auto listener = delegate()) listener->onDidTouchMore();
}

int64_t CommentView::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(comments_.size()) + 1;
}

ui::TableViewCellRef CommentView::tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  const double w = ui::Screen::mainBounds().width();
  if (path.row >= 0 && path.row < static_cast<int64_t>(comments_.size())) {
    const auto& comment = comments_[static_cast<size_t>(path.row)];
    auto cell = table.dequeueReusableCellWithIdentifier(CommentCell::kReuseIdentifier);
    if (auto* row = dynamic_cast<CommentCell*>(cell.get())) {
      row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
      row->setDelegate(nullptr);
      row->updateCell(comment, CommentCell::contentHeight(comment->content), false);
      return cell;
    }
  }
  // Made anew on each call and given no reuse identifier, so the button gets its loadMore target
  // just once.
  auto cell = std::make_shared<ui::TableViewCell>();
  cell->setFrame(ui::Rect(0, 0, w, kMoreRowHeight));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto more = std::make_shared<ui::Button>(ui::Rect(0, 0, w, kMoreRowHeight));
  more->setTitle(std::string(kMoreTitle), ui::ControlStateNormal);
  more->titleLabel().setFont(ui::Font::systemFont(16));
  more->setTitleColor(ui::Color::rgb255(64, 93, 167), ui::ControlStateNormal);
  more->addTarget(this, &CommentView::loadMore, ui::ControlEventTouchUpInside);
  cell->contentView().addSubview(more);
  // 43.5 plus 0.5 is 44, so the line lies on the row's lower edge.
  auto line = std::make_shared<ui::Label>(ui::Rect(0, 43.5, w, 0.5));
  line->setBackgroundColor(ui::Color::rgb255(236, 236, 236));
  cell->contentView().addSubview(line);
  return cell;
}

double CommentView::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  if (path.row >= 0 && path.row < static_cast<int64_t>(comments_.size()))
    return CommentCell::kHeaderHeight + commentViewPartsSum(*comments_[static_cast<size_t>(path.row)]);
  return kMoreRowHeight;
}

void CommentView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, false);
}

TVAPP_INTERFACE_REGISTRATIONS(CommentView) { ui::Nib::registerBuilder(CommentView::kInterfaceFile, buildCommentView); }
