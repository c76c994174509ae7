/*
 * Builds the comments tab's view tree, fetches its pages of comments and turns each comment into a
 * table row. The paging itself is left to the base class, which calls the overridden hooks here
 * for the request, the table setup and the empty picture. The rows read the base's comment list,
 * and their heights come from the same part measurements that are handed to the cell for drawing.
 * Both ways of writing a comment, the bottom button and a row's reply, fill the publish sheet
 * before showing it. Scroll offsets go out to the page through the delegate.
 */
#include "view/content/GraphicViewController.h"

#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/models/content/CommentModel.h"
#include "view/comments/CommentCell.h"
#include "view/comments/CommentPublishView.h"
#include "view/common/ScreenRegistration.h"
#include "view/content/LiveCommentCell.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: the list over a bottom bar with the framed comment button and, hidden by the
// tab, the debate bar with its two side buttons.
ui::Nib::Objects buildGraphicViewController(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height(), bar = CommentController::kBottomBarHeight;
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, w, h - bar), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  auto [bottom, border, comment] = CommentController::makeCommentBar(ui::Rect(0, h - bar, w, bar));
  root->addSubview(bottom);
  auto topic = std::make_shared<ui::View>(ui::Rect(0, 0, w, bar));
  topic->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  bottom->addSubview(topic);
  // Three 10-point gaps are taken off before halving: at width 320 each button is 145 wide,
  // spanning 10 to 155 and 165 to 310.
  const double half = (w - 30) / 2;
  auto a = std::make_shared<ui::Button>(ui::Rect(10, 7, half, bar - 14));
  auto b = std::make_shared<ui::Button>(ui::Rect(20 + half, 7, half, bar - 14));
  topic->addSubview(a);
  topic->addSubview(b);
  // The outlets and the button's tap are connected only when the owner is this tab; for another
  // owner the views are still built and returned, but unconnected.
  if (auto* tab = dynamic_cast<GraphicViewController*>(owner)) {
    tab->tableView = table;
    tab->commentBtn = comment;
    tab->commentBorderView = border;
    tab->topicView = topic;
    tab->topicABtn = a;
    tab->topicBBtn = b;
    comment->addTarget(tab, &GraphicViewController::touchCommentBtn, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

GraphicViewController::GraphicViewController() : CommentController(kInterfaceFile) {}

std::vector<double> GraphicViewController::contentHeight(const std::vector<CommentPart>& parts, double screenWidth) {
  return CommentCell::contentHeight(parts, screenWidth, LiveCommentCell::kPartsInset);
}

std::vector<double> GraphicViewController::contentHeight(const std::vector<CommentPart>& parts) const {
  return contentHeight(parts, ui::Screen::mainBounds().width());
}

// Sums the measured parts between the cell's fixed header and bottom margin, so a comment without
// parts still gets a row of those two heights.
double GraphicViewController::rowHeight(const CommentModel& comment, double screenWidth) {
  double sum = 0;
  for (double h : contentHeight(comment.content, screenWidth)) sum += h;
  return LiveCommentCell::kHeaderHeight + sum + LiveCommentCell::kBottomMargin;
}

void GraphicViewController::setUpTable(ui::TableView& table) {
  table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table.setBackgroundColor(ui::Color::rgb255(238, 238, 245));
  table.registerNib(LiveCommentCell::kInterfaceFile, LiveCommentCell::kReuseIdentifier);
}

void GraphicViewController::requestPage(int32_t page, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
  // The list is requested by liveImageid_, while the publish sheet is given contentid_, so the
  // owner has to set both, and this one before the first page is requested.
  const Json params = {{"pagesize", kPageSize}, {"page", page}, {"id", liveImageid_}};
  LiveImageService::sharedInstance().requestWithInfo(params, kAction, "POST", std::move(done), std::move(failed));
}

std::shared_ptr<ui::ImageView> GraphicViewController::makeNoCommentImageView() const {
  const double w = ui::Screen::mainBounds().width();
  auto picture = std::make_shared<ui::ImageView>(ui::Rect((w - 78) / 2, 60, 78, 17.5));
  picture->setImage(ui::Image::named("itlive_tipsfont"));
  return picture;
}

void GraphicViewController::touchCommentBtn(ui::Control*) {
  auto& sheet = publishView();
  sheet.setIsLiveImage(true);
  sheet.setId(contentid_);
  sheet.setCommentid(commentid());
  // A plain comment names no replied comment, whatever the last reply was.
  sheet.setPid(std::string());
  sheet.show(false);
}

void GraphicViewController::onDidTouchReplay(const std::shared_ptr<CommentModel>& comment) {
  auto& sheet = publishView();
  sheet.setIsLiveImage(true);
  sheet.setId(contentid_);
  sheet.setCommentid(commentid());
  // A null comment or one without an id gives an empty pid, the same value a plain comment sends.
  sheet.setPid(comment ? comment->id.value_or("") : std::string());
  sheet.show(false);
}

ui::TableViewCellRef GraphicViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier(LiveCommentCell::kReuseIdentifier);
  const auto& rows = comments();
  // The row is signed, so the negative test must come before the cast to size_t, which would turn
  // -1 into a huge index.
  if (path.row < 0 || path.row >= static_cast<int64_t>(rows.size()))
    return cell ? cell : std::make_shared<ui::TableViewCell>();
  const auto& comment = rows[static_cast<size_t>(path.row)];
  if (auto* row = dynamic_cast<LiveCommentCell*>(cell.get())) {
    row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // These heights use the current screen width, as the row height does; measuring them
    // differently would make the parts overrun the row or leave a gap.
    row->updateCell(comment, contentHeight(comment->content), true);
    row->setDelegate(sharedAs<GraphicViewController>());
    return cell;
  }
  // Reached when the dequeued cell is null or of another type, since the cast gives null for both.
  return std::make_shared<ui::TableViewCell>();
}

double GraphicViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  const auto& rows = comments();
  if (path.row < 0 || path.row >= static_cast<int64_t>(rows.size())) return 0;
  return rowHeight(*rows[static_cast<size_t>(path.row)], ui::Screen::mainBounds().width());
}

void GraphicViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The offset is passed on unchanged, including the negative values of a pull-down, which the
  // receiver has to handle.
  if (auto* page = gldelegate()) page->didScroll(scrollView.contentOffset().y);
}

TVAPP_INTERFACE_REGISTRATIONS(GraphicViewController) {
  registerScreen<GraphicViewController>();
  // The builder is registered under the same name the constructor gives the base class; the two
  // must stay equal for the interface to be found.
  ui::Nib::registerBuilder(GraphicViewController::kInterfaceFile, buildGraphicViewController);
}
