#include "view/content/GraphicViewController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/content/CommentCell.h"
#include "view/content/CommentController.h"
#include "view/content/CommentModel.h"
#include "view/content/CommentPublishView.h"
#include "view/content/LiveCommentCell.h"
#include "view/content/PageReply.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

const bool kGraphicViewControllerRegistered = [] {
  ui::Nib::registerController(GraphicViewController::kInterfaceFile,
                              [] { return std::make_shared<GraphicViewController>(); });
  return true;
}();

// The interface file: the list over a bottom bar with the framed comment button and, hidden by the
// tab, the debate bar with its two side buttons.
ui::Nib::Objects buildGraphicViewController(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height(), bar = GraphicViewController::kBottomBarHeight;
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
  const double half = (w - 30) / 2;
  auto a = std::make_shared<ui::Button>(ui::Rect(10, 7, half, bar - 14));
  auto b = std::make_shared<ui::Button>(ui::Rect(20 + half, 7, half, bar - 14));
  topic->addSubview(a);
  topic->addSubview(b);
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

const ui::Nib::Registrar kGraphicViewControllerRegistrar(GraphicViewController::kInterfaceFile,
                                                         buildGraphicViewController);

}  // namespace

GraphicViewController::GraphicViewController() : BaseViewController(kInterfaceFile) {}

GraphicViewController::~GraphicViewController() {
  if (commentPublishView_) commentPublishView_->setDelegate(nullptr);
}

std::vector<double> GraphicViewController::contentHeight(const std::vector<CommentPart>& parts, double screenWidth) {
  return CommentCell::contentHeight(parts, screenWidth, LiveCommentCell::kPartsInset);
}

std::vector<double> GraphicViewController::contentHeight(const std::vector<CommentPart>& parts) const {
  return contentHeight(parts, ui::Screen::mainBounds().width());
}

double GraphicViewController::rowHeight(const CommentModel& comment, double screenWidth) {
  double sum = 0;
  for (double h : contentHeight(comment.content, screenWidth)) sum += h;
  return LiveCommentCell::kHeaderHeight + sum + LiveCommentCell::kBottomMargin;
}

void GraphicViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setup();
  if (auto table = tableView.lock()) {
    addHeaderWithTarget(*table, this, &GraphicViewController::loadHistory);
    addFooterWithTarget(*table, this, &GraphicViewController::footerRereshing);
  }
  loadHistory();
}

void GraphicViewController::setup() {
  if (auto topic = topicView.lock()) topic->setHidden(true);
  if (auto a = topicABtn.lock()) a->setEnabled(false);
  if (auto b = topicBBtn.lock()) b->setEnabled(false);
  if (auto border = commentBorderView.lock()) {
    border->setClipsToBounds(true);
    border->layer().cornerRadius = 6;
    border->layer().borderWidth = 0.5;
    border->layer().borderColor = ui::Color::rgb255(223, 223, 223);
  }
  comments_.clear();
  currentPage_ = 1;
  pageSize_ = kPageSize;
  action_ = kAction;
  if (auto table = tableView.lock()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::rgb255(238, 238, 245));
    table->registerNib(LiveCommentCell::kInterfaceFile, LiveCommentCell::kReuseIdentifier);
    table->setDataSource(this);
    table->setTableDelegate(this);
  }
}

void GraphicViewController::loadCommentWithId(const std::string& commentid) {
  commentid_ = commentid;
  loadHistory();
}

void GraphicViewController::loadHistory() {
  currentPage_ = 1;
  showHUD(std::string());
  const Json params = {{"pagesize", pageSize_}, {"page", 1}, {"id", liveImageid_}};
  std::weak_ptr<GraphicViewController> weak = sharedAs<GraphicViewController>();
  LiveImageService::sharedInstance().requestWithInfo(
      params, action_, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onFirstPage(reply);
      },
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->dismissHUD();
        if (auto table = self->tableView.lock()) headerEndRefreshing(*table);
      });
}

void GraphicViewController::onFirstPage(const ResponseModel& reply) {
  auto table = tableView.lock();
  if (table) headerEndRefreshing(*table);
  dismissHUD();
  if (reply.code() != 0) {
    // The request layer already speaks for an account signed in elsewhere.
    if (!SingleUserService::isPushedOff(reply.code())) AlertTool::showMessage(pageReplyMessage(reply));
    return;
  }
  comments_ = pageReplyRows<CommentModel>(reply).value_or(decltype(comments_){});
  showNoComments(comments_.empty());
  if (table) table->reloadData();
}

void GraphicViewController::showNoComments(bool empty) {
  auto table = tableView.lock();
  if (!table) return;
  if (empty) {
    if (!noCommentImageView_) {
      const double w = ui::Screen::mainBounds().width();
      noCommentImageView_ = std::make_shared<ui::ImageView>(ui::Rect((w - 78) / 2, 60, 78, 17.5));
      noCommentImageView_->setImage(ui::Image::named("itlive_tipsfont"));
    }
    if (noCommentImageView_->superview() != table.get()) table->addSubview(noCommentImageView_);
  } else if (noCommentImageView_ && noCommentImageView_->superview() == table.get()) {
    noCommentImageView_->removeFromSuperview();
  }
}

void GraphicViewController::footerRereshing() {
  const Json params = {{"pagesize", pageSize_}, {"page", currentPage_ + 1}, {"id", liveImageid_}};
  std::weak_ptr<GraphicViewController> weak = sharedAs<GraphicViewController>();
  LiveImageService::sharedInstance().requestWithInfo(
      params, action_, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onMore(reply);
      },
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        if (auto table = self->tableView.lock()) footerEndRefreshing(*table);
      });
}

void GraphicViewController::onMore(const ResponseModel& reply) {
  auto table = tableView.lock();
  if (table) footerEndRefreshing(*table);
  if (reply.code() != 0) {
    if (!SingleUserService::isPushedOff(reply.code())) AlertTool::showMessage(pageReplyMessage(reply));
    return;
  }
  // Threads have no end: an empty page still moves the counter on.
  ++currentPage_;
  auto rows = pageReplyRows<CommentModel>(reply).value_or(decltype(comments_){});
  comments_.insert(comments_.end(), rows.begin(), rows.end());
  if (table) table->reloadData();
}

CommentPublishView& GraphicViewController::publishView() {
  if (!commentPublishView_) {
    commentPublishView_ = CommentPublishView::loadFromNib();
    if (!commentPublishView_) commentPublishView_ = std::make_shared<CommentPublishView>();
    commentPublishView_->setDelegate(sharedAs<GraphicViewController>());
  }
  return *commentPublishView_;
}

void GraphicViewController::touchCommentBtn(ui::Control*) {
  auto& sheet = publishView();
  sheet.setIsLiveImage(true);
  sheet.setId(contentid_);
  sheet.setCommentid(commentid_);
  // A plain comment names no replied comment, whatever the last reply was.
  sheet.setPid(std::string());
  sheet.show(false);
}

void GraphicViewController::onDidTouchReplay(const std::shared_ptr<CommentModel>& comment) {
  auto& sheet = publishView();
  sheet.setIsLiveImage(true);
  sheet.setId(contentid_);
  sheet.setCommentid(commentid_);
  sheet.setPid(comment ? comment->id.value_or("") : std::string());
  sheet.show(false);
}

void GraphicViewController::onDidPublishSuccess(const std::string&, const std::string&) { loadHistory(); }

int64_t GraphicViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(comments_.size());
}

ui::TableViewCellRef GraphicViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier(LiveCommentCell::kReuseIdentifier);
  if (path.row < 0 || path.row >= static_cast<int64_t>(comments_.size()))
    return cell ? cell : std::make_shared<ui::TableViewCell>();
  const auto& comment = comments_[static_cast<size_t>(path.row)];
  if (auto* row = dynamic_cast<LiveCommentCell*>(cell.get())) {
    row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    row->updateCell(comment, contentHeight(comment->content), true);
    row->setDelegate(sharedAs<GraphicViewController>());
    return cell;
  }
  return std::make_shared<ui::TableViewCell>();
}

double GraphicViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= static_cast<int64_t>(comments_.size())) return 0;
  return rowHeight(*comments_[static_cast<size_t>(path.row)], ui::Screen::mainBounds().width());
}

void GraphicViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, false);
}

void GraphicViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (auto* page = gldelegate()) page->didScroll(scrollView.contentOffset().y);
}
