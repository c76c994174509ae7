/*
 * Shows one comment thread as a table that paged_ fills page by page: it puts the rows in
 * comments_ and then calls back so the table and the empty-thread picture follow. Loading the view
 * sets up the controls and the table first and then asks for comments; a pull on the header, a
 * published comment or a new thread id refreshes the list, and the footer asks for more. Cells and
 * row heights draw on the same cached measures, so they agree. The comment button, the side
 * buttons and a row's reply button share one publish sheet, made on first need and given the
 * thread id before it is shown.
 */
#include "view/comments/CommentController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/models/content/CommentModel.h"
#include "view/comments/CommentCell.h"
#include "view/comments/CommentPublishView.h"
#include "view/common/PageRefusal.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The colours match the unchosen look in chooseSide, so a side that loses the choice returns to
// how it started.
std::shared_ptr<ui::Button> commentSideButton(const ui::Rect& frame) {
  auto b = std::make_shared<ui::Button>(frame);
  b->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
  b->setTitleColor(ui::Color::rgb255(164, 164, 164), ui::ControlStateNormal);
  b->titleLabel().setFont(ui::Font::systemFont(15));
  return b;
}

// The interface file: the list over a bottom bar holding the framed comment button and, on top of
// it, the debate area with its two side buttons.
ui::Nib::Objects buildCommentController(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height(), bar = CommentController::kBottomBarHeight;
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, w, h - bar), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  auto [bottom, border, comment] = CommentController::makeCommentBar(ui::Rect(0, h - bar, w, bar));
  root->addSubview(bottom);
  // Added last and as large as the bar, so it covers the comment button until setUp hides it for a
  // thread that is no debate.
  auto topic = std::make_shared<ui::View>(ui::Rect(0, 0, w, bar));
  topic->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  bottom->addSubview(topic);
  // Leaves 10 points at both edges and between the buttons: at a width of 320 each is 145 wide,
  // one from 10 to 155, the other from 165 to 310.
  const double half = (w - 30) / 2;
  auto a = commentSideButton(ui::Rect(10, 7, half, bar - 14));
  auto b = commentSideButton(ui::Rect(20 + half, 7, half, bar - 14));
  topic->addSubview(a);
  topic->addSubview(b);
  // The controller keeps these weakly, so they live only as long as something holds the returned
  // root. For an owner of another type the views are built but stay unconnected.
  if (auto* screenOwner = dynamic_cast<CommentController*>(owner)) {
    screenOwner->tableView = table;
    screenOwner->commentBtn = comment;
    screenOwner->commentBorderView = border;
    screenOwner->topicView = topic;
    screenOwner->topicABtn = a;
    screenOwner->topicBBtn = b;
    comment->addTarget(screenOwner, &CommentController::touchCommentBtn, ui::ControlEventTouchUpInside);
    a->addTarget(screenOwner, &CommentController::touchTopicA, ui::ControlEventTouchUpInside);
    b->addTarget(screenOwner, &CommentController::touchTopicB, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

CommentController::CommentController() : BaseViewController(kInterfaceFile) {}

CommentController::CommentController(std::string nibName) : BaseViewController(std::move(nibName)) {}

// The sheet is held by shared pointer and may outlive this controller, so it is told to forget its
// delegate.
CommentController::~CommentController() {
  if (commentPublishView_) commentPublishView_->setDelegate(nullptr);
}

// The button's frame is relative to the border, hence its origin at 0, 0. In a bar 49 high the
// border is 35 high, with 7 points above and below. The flexible top margin keeps the bar at the
// bottom when its parent grows.
CommentController::CommentBar CommentController::makeCommentBar(const ui::Rect& frame) {
  CommentBar out;
  const double w = frame.width(), h = frame.height();
  out.bar = std::make_shared<ui::View>(frame);
  out.bar->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  out.bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
  out.border = std::make_shared<ui::View>(ui::Rect(10, 7, w - 20, h - 14));
  out.border->setBackgroundColor(ui::Color::white());
  out.bar->addSubview(out.border);
  out.button = std::make_shared<ui::Button>(ui::Rect(0, 0, w - 20, h - 14));
  out.button->setTitle(std::string("写评论..."), ui::ControlStateNormal);
  out.button->setTitleColor(ui::Color::rgb255(164, 164, 164), ui::ControlStateNormal);
  out.button->titleLabel().setFont(ui::Font::systemFont(14));
  out.border->addSubview(out.button);
  return out;
}

// For catid "12" and contentid "345" this gives "content_12-345-1".
std::string CommentController::threadId(const std::string& catid, const std::string& contentid) {
  return "content_" + catid + "-" + contentid + "-1";
}

// Measures the text anew on each call; the table goes through partHeights and the other overload
// instead.
double CommentController::rowHeight(const CommentModel& comment) {
  return rowHeight(CommentCell::contentHeight(comment.content));
}

// Parts of 51 and 30 give 49 + 81 + 10 = 140; without parts a row is 59 high.
double CommentController::rowHeight(const std::vector<double>& partHeights) {
  double sum = 0;
  for (double h : partHeights) sum += h;
  return CommentCell::kHeaderHeight + sum + CommentCell::kBottomMargin;
}

// setUp must come before loadHistory: it empties comments_ and sets the action and page size that
// the request sends.
void CommentController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setUp();
  if (auto table = tableView.lock()) {
    addHeaderWithTarget(*table, this, &CommentController::loadHistory);
    addFooterWithTarget(*table, this, &CommentController::footerRereshing);
  }
  loadHistory();
}

// Pairs with viewWillDisappear under the same flag. Changing the flag while the page is on screen
// would run one half without the other.
void CommentController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (!isShowWhiteStyle_) return;
  setNagWhite();
}

void CommentController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (!isShowWhiteStyle_) return;
  resetNag();
}

// Reads isTopic_ and the two percentages once, so they have to be set before the view loads; the
// setters only store the value and do not update the buttons.
void CommentController::setUp() {
  auto a = topicABtn.lock(), b = topicBBtn.lock();
  auto comment = commentBtn.lock();
  auto border = commentBorderView.lock();
  if (isTopic_) {
    for (auto& side : {a, b})
      if (side) {
        side->layer().cornerRadius = 10;
        side->setClipsToBounds(true);
        side->layer().borderWidth = 0.5;
        side->layer().borderColor = ui::Color::rgb255(201, 201, 201);
      }
    if (comment) comment->setEnabled(false);
    if (border) border->setHidden(true);
    // A zheng_per_ of 60 reads "A (60%)". The two figures are shown as given, with no check that
    // they add up to 100.
    if (a) a->setTitle("A (" + std::to_string(zheng_per_) + "%)", ui::ControlStateNormal);
    if (b) b->setTitle("B (" + std::to_string(fan_per_) + "%)", ui::ControlStateNormal);
  } else {
    if (auto topic = topicView.lock()) topic->setHidden(true);
    if (a) a->setEnabled(false);
    if (b) b->setEnabled(false);
  }
  if (border) {
    border->layer().cornerRadius = 6;
    border->setClipsToBounds(true);
    border->layer().borderWidth = 0.5;
    border->layer().borderColor = ui::Color::rgb255(223, 223, 223);
  }
  comments_.clear();
  pageSize_ = kPageSize;
  // pageAction is virtual, so it is asked here and not during construction, when a derived class's
  // override would not be reached yet.
  action_ = pageAction();
  if (auto table = tableView.lock()) {
    // The row type is registered before the data source is attached, so it is known by the time
    // the table asks for a cell.
    setUpTable(*table);
    table->setDataSource(this);
    table->setTableDelegate(this);
  }
}

// The reuse identifier must be the one tableViewCellForRowAtIndexPath dequeues with. An override
// that registers another cell type has to supply its cells there too, since that method fills only
// a CommentCell.
void CommentController::setUpTable(ui::TableView& table) {
  table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table.registerNib(CommentCell::kInterfaceFile, CommentCell::kReuseIdentifier);
}

// The thread id is read when the request is sent, so a changed id takes effect from the next page
// asked for.
void CommentController::requestPage(int32_t page, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
  const Json params = {{"pagesize", pageSize_}, {"page", page}, {"commentid", commentid_}};
  MobService::sharedInstance().requestWithInfo(params, action_, "POST", std::move(done), std::move(failed));
}

std::shared_ptr<ui::ImageView> CommentController::makeNoCommentImageView() const {
  const double w = ui::Screen::mainBounds().width();
  auto picture = std::make_shared<ui::ImageView>(ui::Rect((w - 70) / 2, 60, 70, 18.5));
  picture->setImage(ui::Image::named("comment_no"));
  return picture;
}

// The id is stored first because requestPage reads it during the refresh. setCommentid alone loads
// nothing.
void CommentController::loadCommentWithId(const std::string& commentid) {
  commentid_ = commentid;
  loadHistory();
}

void CommentController::loadHistory() { paged_.refresh(true); }

// Runs in the initialiser of paged_, before the members declared after it (page size, action,
// thread id) exist. It may therefore only capture this; the members are to be read inside the
// callbacks, once those are called.
CommentController::Paged::Setup CommentController::pagingSetup() {
  Paged::Setup setup;
  setup.send = [this](const Paged::Pull& pull, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
    requestPage(static_cast<int32_t>(pull.request.page), std::move(done), std::move(failed));
  };
  // Threads have no end: an empty page still moves the counter on, and a reply without a list
  // reads as an empty page.
  setup.emptyPageCounts = true;
  setup.rows = &Paged::listOrEmpty<CommentModel>;
  setup.list = [this]() -> ui::ScrollView* { return tableView.lock().get(); };
  setup.showHud = [this] { showHUD(std::string()); };
  setup.dismissHud = [this] { dismissHUD(); };
  setup.refused = [](const ResponseModel& reply, const Paged::Pull&) { showPageRefusal(reply); };
  // Whether the thread is empty is decided on a first page only; a further page leaves the picture
  // as it is.
  setup.shown = [this](const ResponseModel&, const Paged::Pull& pull, bool) {
    if (!pull.more) showNoComments(comments_.empty());
    showPage(pull.more);
  };
  return setup;
}

// Relies on comments_ already holding the new page while the table still counts the rows it showed
// before; the difference is what came in. With 15 rows shown and 30 in comments_, rows 15 to 29
// are inserted.
void CommentController::showPage(bool more) {
  auto table = tableView.lock();
  if (!table) return;
  const auto shown = table->numberOfRowsInSection(0);
  const auto now = static_cast<int64_t>(comments_.size());
  if (!more || shown > now) return table->reloadData();
  // An empty further page (threads have no end) changes nothing on screen.
  if (shown == now) return;
  std::vector<ui::IndexPath> added;
  added.reserve(static_cast<size_t>(now - shown));
  for (auto row = shown; row < now; ++row) added.push_back(ui::IndexPath::forRow(row, 0));
  // The data source must already report the new count at this point, as the table checks it
  // against the rows inserted.
  table->insertRows(added, ui::TableViewRowAnimation::None);
}

// The row must be within comments_; both callers check that first. The returned reference points
// into measures_, so don't keep it past a change in the number of comments.
const std::vector<double>& CommentController::partHeights(size_t row) {
  // Resizing keeps the entries of the rows above, so after a further page only the added rows are
  // measured.
  if (measures_.size() != comments_.size()) measures_.resize(comments_.size());
  auto& measure = measures_[row];
  const auto& comment = comments_[row];
  const double width = ui::Screen::mainBounds().width();
  // A new entry has width 0 and so is measured on first use. The weak pointer does not keep a
  // replaced comment alive, and once that comment is gone it locks to null, which cannot match the
  // one now on the row.
  if (measure.width != width || measure.comment.lock() != comment) {
    measure.comment = comment;
    measure.width = width;
    measure.parts = CommentCell::contentHeight(comment->content, width);
  }
  return measure.parts;
}

// The picture is a subview of the table and is kept after removal for the next empty result. The
// superview checks stop it from being added twice.
void CommentController::showNoComments(bool empty) {
  auto table = tableView.lock();
  if (!table) return;
  if (empty) {
    if (!noCommentImageView_) noCommentImageView_ = makeNoCommentImageView();
    if (noCommentImageView_->superview() != table.get()) table->addSubview(noCommentImageView_);
  } else if (noCommentImageView_ && noCommentImageView_->superview() == table.get()) {
    noCommentImageView_->removeFromSuperview();
  }
}

void CommentController::footerRereshing() { paged_.more(); }

// If the interface file yields no sheet, a bare one without its controls is used; the sheet's own
// methods check those controls for null.
CommentPublishView& CommentController::publishView() {
  if (!commentPublishView_) {
    commentPublishView_ = CommentPublishView::loadFromNib();
    if (!commentPublishView_) commentPublishView_ = std::make_shared<CommentPublishView>();
    commentPublishView_->setDelegate(sharedAs<CommentController>());
  }
  return *commentPublishView_;
}

// The thread id is passed at each opening, since the sheet is kept while commentid_ may change.
void CommentController::touchCommentBtn(ui::Control*) {
  auto& sheet = publishView();
  sheet.setCommentid(commentid_);
  sheet.show(false);
}

// Only recolours the buttons; the choice itself reaches the sheet later, as the direction. Either
// button may be null.
void CommentController::chooseSide(ui::Button* chosen, ui::Button* other) {
  if (chosen) {
    chosen->setBackgroundColor(ui::Color::rgb255(255, 59, 48));
    chosen->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  }
  if (other) {
    other->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
    other->setTitleColor(ui::Color::rgb255(164, 164, 164), ui::ControlStateNormal);
  }
}

// The page may close during the delay, so the task holds it weakly and then does nothing. Side A
// is direction 1, side B direction 2, the two values publishParameters sends on.
void CommentController::touchTopicA(ui::Control*) {
  chooseSide(topicABtn.lock().get(), topicBBtn.lock().get());
  std::weak_ptr<CommentController> weak = sharedAs<CommentController>();
  foundation::RunLoop::main().performAfter(kSideChoiceDelay, [weak] {
    if (auto self = weak.lock()) self->showCommentPublishView(1);
  });
}

void CommentController::touchTopicB(ui::Control*) {
  chooseSide(topicBBtn.lock().get(), topicABtn.lock().get());
  std::weak_ptr<CommentController> weak = sharedAs<CommentController>();
  foundation::RunLoop::main().performAfter(kSideChoiceDelay, [weak] {
    if (auto self = weak.lock()) self->showCommentPublishView(2);
  });
}

void CommentController::showCommentPublishView(int32_t direction) {
  auto& sheet = publishView();
  sheet.setDirection(direction);
  sheet.setCommentid(commentid_);
  sheet.show(false);
}

// A comment without an id sets an empty one; a null comment still opens the sheet and leaves its
// id alone.
void CommentController::onDidTouchReplay(const std::shared_ptr<CommentModel>& comment) {
  auto& sheet = publishView();
  sheet.setCommentid(commentid_);
  // The thread post names no replied comment: the id is kept for the live-report path only.
  if (comment) sheet.setId(comment->id.value_or(""));
  sheet.show(false);
}

// Both arguments are ignored: the list is fetched again, and the new comment appears once the
// server returns it.
void CommentController::onDidPublishSuccess(const std::string&, const std::string&) { loadHistory(); }

int64_t CommentController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(comments_.size());
}

ui::TableViewCellRef CommentController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                       const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier(CommentCell::kReuseIdentifier);
  // Guards a row that comments_ no longer has; the table still gets a cell, not null.
  if (path.row < 0 || path.row >= static_cast<int64_t>(comments_.size()))
    return cell ? cell : std::make_shared<ui::TableViewCell>();
  const auto& comment = comments_[static_cast<size_t>(path.row)];
  // The cast also fails for a null cell, so a missing cell and one of another type both end in the
  // blank cell below.
  if (auto* row = dynamic_cast<CommentCell*>(cell.get())) {
    row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Uses the same measures as the row height, so the cell's content fits the space the table
    // gives it.
    row->updateCell(comment, partHeights(static_cast<size_t>(path.row)), true);
    row->setDelegate(sharedAs<CommentController>());
    return cell;
  }
  return std::make_shared<ui::TableViewCell>();
}

double CommentController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= static_cast<int64_t>(comments_.size())) return 0;
  return rowHeight(partHeights(static_cast<size_t>(path.row)));
}

// Tapping a row does nothing but clear the selection.
void CommentController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, false);
}

// The builder is registered under the name the default constructor passes to BaseViewController;
// the two must stay the same.
TVAPP_INTERFACE_REGISTRATIONS(CommentController) {
  registerScreen<CommentController>();
  ui::Nib::registerBuilder(CommentController::kInterfaceFile, buildCommentController);
}
