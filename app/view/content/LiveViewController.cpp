/*
 * Runs the feed of one live report, with a comment bar below it and sharing for a post or the
 * whole report. Posts arrive on two paths: paged_ loads pages, and a repeating timer polls for
 * posts since a given time, which go in front of datas_; upTime_ carries that time from one poll
 * to the next. viewDidLoad starts both. Buttons inside a row find their post by position, as polls
 * shift the section numbers.
 */
#include "view/content/LiveViewController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "view/comments/CommentController.h"
#include "view/comments/CommentPublishView.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/PageRefusal.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/common/ShareModalView.h"
#include "view/common/ShareService.h"
#include "view/common/ViewTool.h"
#include "view/content/LiveGraphicViewCell.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

#include <algorithm>

namespace {

ui::Color liveFeedBackground() { return ui::Color::rgb255(238, 238, 245); }

// The interface file: the list over the comment bar (a framed "写评论..." button), and the footer
// that says a next page brought nothing.
ui::Nib::Objects buildLiveViewController(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height(), bar = LiveViewController::kCommentBarHeight;
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(liveFeedBackground());
  root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, w, h - bar), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  auto foot = std::make_shared<ui::Label>(ui::Rect(0, h - bar - 30, w, 30));
  foot->setText("没有更多内容了");
  foot->setFont(ui::Font::systemFont(13));
  foot->setTextColor(ui::Color::rgb255(164, 164, 164));
  foot->setTextAlignment(ui::TextAlignment::Center);
  foot->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
  root->addSubview(foot);
  auto [barView, box, button] = CommentController::makeCommentBar(ui::Rect(0, h - bar, w, bar));
  // A report closed for comments gives the bar no height.
  barView->setClipsToBounds(true);
  root->addSubview(barView);
  // Outlets and the button's target are set only when the owner is this controller. It reads the
  // views through lock(), so the tree under root has to keep them alive.
  if (auto* feed = dynamic_cast<LiveViewController*>(owner)) {
    feed->tableView = table;
    feed->footView = foot;
    feed->commentBar = barView;
    feed->commentView = box;
    feed->canCommentBtn = button;
    button->addTarget(feed, &LiveViewController::touchComment, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

LiveViewController::LiveViewController() : BaseViewController(kInterfaceFile) {}

// Invalidating ends the repeating timer, and clearing the delegate keeps the publish view from
// calling back if something else still holds it.
LiveViewController::~LiveViewController() {
  stopPolling();
  if (commentPublishView_) commentPublishView_->setDelegate(nullptr);
}

double LiveViewController::pollInterval(int32_t timeing) {
  // No interval, or one that makes no sense, polls at the default pace rather than in a loop.
  return timeing > 0 ? static_cast<double>(timeing) : kDefaultPollInterval;
}

// Length is counted in UTF-16 units, so a character outside the basic plane counts as two. Text of
// exactly kShareTextLength stays whole; one unit more is cut and gets three dots, which come on
// top of the limit.
std::string LiveViewController::shareText(const std::string& content) {
  if (foundation::utf16Length(content) <= kShareTextLength) return content;
  return foundation::utf16Substring(content, 0, kShareTextLength) + "...";
}

// Works out a row's height without building the cell. An item with no height takes only the text
// plus 70: text of 40 gives 110, which is kTextTop, the text and the 20 that layoutParts leaves at
// the bottom.
double LiveViewController::rowHeight(const ContentModel& item, double screenWidth) {
  const double t = LiveGraphicViewCell::textHeight(item.content.value_or(""), screenWidth);
  if (!item.height || item.height->empty()) return t + 70;
  const double w = static_cast<double>(foundation::integerValue(item.width.value_or("")));
  const double h = static_cast<double>(foundation::integerValue(item.height.value_or("")));
  const double boxWidth = screenWidth - 80;
  // A picture whose width reads 0 is shown in a 4:3 box.
  const double picture = w > 0 ? boxWidth / w * h : boxWidth * 3 / 4;
  return t + 90 + picture - 20;
}

// Walks the polled posts backwards, so the last one ends up on top: polled a, b in front of shown
// x, y gives b, a, x, y. An empty poll changes nothing. The two vectors must be different ones, as
// insert may not read from the vector it grows.
void LiveViewController::insertPolled(std::vector<std::shared_ptr<ContentModel>>& shown,
                                      const std::vector<std::shared_ptr<ContentModel>>& polled) {
  shown.insert(shown.begin(), polled.rbegin(), polled.rend());
}

// The comment status and the polling interval are read here, so they have to be set before the
// view loads; changing them later neither moves the bar nor alters the pace.
void LiveViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  datas_.clear();
  pageSize_ = kPageSize;
  const bool open = comment_status_ == 1;
  // This is a height, not a flag: 0 collapses the bar and lets the table and the footer reach the
  // bottom edge.
  canComment = open ? kCommentBarHeight : 0;
  const ui::Rect bounds = view()->bounds();
  if (auto bar = commentBar.lock())
    bar->setFrame(ui::Rect(0, bounds.height() - canComment, bounds.width(), canComment));
  if (auto button = canCommentBtn.lock()) button->setHidden(!open);
  if (auto foot = footView.lock()) {
    foot->setHidden(true);
    foot->setFrame(ui::Rect(0, bounds.height() - canComment - 30, bounds.width(), 30));
  }
  if (auto table = tableView.lock()) {
    table->setFrame(ui::Rect(0, 0, bounds.width(), bounds.height() - canComment));
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(this);
    table->setTableDelegate(this);
    table->setBackgroundColor(liveFeedBackground());
  }
  if (auto box = commentView.lock()) {
    box->setClipsToBounds(true);
    box->layer().cornerRadius = 6;
    box->layer().borderWidth = 0.5;
    box->layer().borderColor = ui::Color::rgb255(239, 239, 239);
  }
  shareModalView_ = ShareModalView::loadFromNib();
  commentPublishView_ = CommentPublishView::loadFromNib();
  if (!commentPublishView_) commentPublishView_ = std::make_shared<CommentPublishView>();
  commentPublishView_->setDelegate(sharedAs<LiveViewController>());
  startPolling();
  loadData();
  if (auto table = tableView.lock()) {
    addHeaderWithTarget(*table, this, &LiveViewController::loadData);
    addFooterWithTarget(*table, this, &LiveViewController::loadMore);
  }
}

// Does nothing while a timer is set, so two polling cycles cannot run side by side. The timer gets
// a weak pointer; a shared one would keep the controller alive for as long as the timer runs.
void LiveViewController::startPolling() {
  if (timer_) return;
  const double interval = pollInterval(shareContent_ ? shareContent_->timeing : 0);
  std::weak_ptr<LiveViewController> weak = sharedAs<LiveViewController>();
  timer_ = foundation::RunLoop::main().scheduleTimer(
      interval, true,
      [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->timerRefreshView();
      },
      foundation::RunLoopMode::Default);
  // Fires at once, so the first poll does not wait a whole interval.
  timer_->fire();
}

// Clearing the pointer matters as much as invalidating: startPolling returns early while timer_ is
// set.
void LiveViewController::stopPolling() {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
}

void LiveViewController::loadData() {
  if (!contentid_.empty()) paged_.refresh(true);
  // The pull-down ends at once: the rows come with the reply.
  if (auto table = tableView.lock()) headerEndRefreshing(*table);
}

// The callbacks capture a bare this, so the Setup must not outlive the controller.
LiveViewController::Paged::Setup LiveViewController::pagingSetup() {
  Paged::Setup setup;
  // The first and the next pages share the action and the parameters; only a next page goes
  // through the call that takes the ContentModel class.
  setup.send = [this](const Paged::Pull& pull, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
    const Json params = {{"id", contentid_}, {"page", pull.request.page}, {"pagesize", pageSize_}};
    auto& service = LiveImageService::sharedInstance();
    if (pull.more)
      service.modelArrayRequestWithInfo(params, kPageAction, "POST", modelClass<ContentModel>(), std::move(done),
                                        std::move(failed));
    else
      service.requestWithInfo(params, kPageAction, "POST", std::move(done), std::move(failed));
  };
  // The feed has no end: an empty page still moves the counter on.
  setup.emptyPageCounts = true;
  setup.headerEndsOnAnswer = false;
  setup.rows = &Paged::listOnly<ContentModel>;
  setup.list = [this]() -> ui::ScrollView* { return tableView.lock().get(); };
  // The first page's answer ends any waiting HUD (the feed shows none of its own).
  setup.dismissHud = [this] { dismissHUD(); };
  setup.refused = [](const ResponseModel& reply, const Paged::Pull&) { showPageRefusal(reply); };
  // Runs for both kinds of pull: a first page decides on the empty-feed picture, a next page on
  // the footer, and either way the table reloads.
  setup.shown = [this](const ResponseModel&, const Paged::Pull& pull, bool listed) {
    if (!pull.more) {
      updateEmptyPicture();
    } else if (auto foot = footView.lock()) {
      // A next page without a list shows the footer.
      foot->setHidden(listed);
    }
    if (auto table = tableView.lock()) table->reloadData();
  };
  return setup;
}

// Shows a picture in place of an empty feed. It is created once from the status at that moment and
// kept, so a later status change does not swap it; while the status is neither 0 nor 1, none is
// created.
void LiveViewController::updateEmptyPicture() {
  auto table = tableView.lock();
  if (!table) return;
  if (!datas_.empty()) {
    if (noCommentImageView_ && noCommentImageView_->superview() == table.get())
      noCommentImageView_->removeFromSuperview();
    return;
  }
  if (!noCommentImageView_) {
    const double w = ui::Screen::mainBounds().width();
    if (status_ == 0) {
      noCommentImageView_ = std::make_shared<ui::ImageView>(ui::Rect((w - 233) / 2, 30, 233, 50));
      noCommentImageView_->setImage(comment_status_ == 1 ? ui::Image::named("itlive_tipsfonta")
                                                         : ui::Image::named("itlive_weikaishi"));
    } else if (status_ == 1) {
      noCommentImageView_ = std::make_shared<ui::ImageView>(ui::Rect((w - 147) / 2, 30, 147, 50));
      noCommentImageView_->setImage(ui::Image::named("itlive_tipsfontc"));
    }
  }
  if (noCommentImageView_ && noCommentImageView_->superview() != table.get()) table->addSubview(noCommentImageView_);
}

void LiveViewController::loadMore() { paged_.more(); }

// Asks for posts since the time the last accepted reply gave. Until there is one, the report's own
// time is used, and 0 if there is no report.
void LiveViewController::timerRefreshView() {
  // Polls keep to their own parameters: a page request's number means nothing to them.
  const int64_t since = upTime_ != 0 ? upTime_ : (shareContent_ ? shareContent_->time : 0);
  const Json params = {{"time", since}, {"id", contentid_}};
  std::weak_ptr<LiveViewController> weak = sharedAs<LiveViewController>();
  LiveImageService::sharedInstance().modelArrayRequestWithInfo(
      params, kPollAction, "POST", modelClass<ContentModel>(),
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onPoll(reply);
      },
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // The next tick asks again from the same time.
        if (auto table = self->tableView.lock()) footerEndRefreshing(*table);
      });
}

// A refused poll returns before touching the rows or upTime_, so the next tick asks from the same
// time again.
void LiveViewController::onPoll(const ResponseModel& reply) {
  auto table = tableView.lock();
  if (table) footerEndRefreshing(*table);
  if (reply.code() != 0) {
    showPageRefusal(reply);
    return;
  }
  if (auto rows = pageReplyRows<ContentModel>(reply)) insertPolled(datas_, *rows);
  const Json& data = reply.data();
  // Moves the starting point of the next poll; a reply whose data is no object leaves it where it
  // was.
  if (data.is_object()) upTime_ = foundation::jsonInt(data, "time");
  if (table) table->reloadData();
}

// Each post is a section with one row, so a section number is an index into datas_ and the section
// header can serve as the gap above the post.
int64_t LiveViewController::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int64_t>(datas_.size()); }

int64_t LiveViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) { return 1; }

double LiveViewController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t) { return kSectionGap; }

std::shared_ptr<ui::View> LiveViewController::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  auto gap = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::mainBounds().width(), kSectionGap));
  gap->setBackgroundColor(liveFeedBackground());
  return gap;
}

double LiveViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  if (path.section < 0 || path.section >= static_cast<int64_t>(datas_.size())) return 0;
  return rowHeight(*datas_[static_cast<size_t>(path.section)], ui::Screen::mainBounds().width());
}

ui::TableViewCellRef LiveViewController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  auto cell = ui::Nib::loadFirst<LiveGraphicViewCell>(LiveGraphicViewCell::kInterfaceFile, this);
  if (!cell) return std::make_shared<ui::TableViewCell>();
  if (path.section < 0 || path.section >= static_cast<int64_t>(datas_.size())) return cell;
  if (cell->shareCellBtn) {
    cell->shareCellBtn->setTitle(std::string(), ui::ControlStateNormal);
    cell->shareCellBtn->addTarget(this, &LiveViewController::shareCell, ui::ControlEventTouchUpInside);
  }
  if (cell->playOrImages)
    cell->playOrImages->addTarget(this, &LiveViewController::playOrImages, ui::ControlEventTouchUpInside);
  std::weak_ptr<LiveViewController> weak = sharedAs<LiveViewController>();
  // Set before updateCell, which calls it while filling; set later, rollHigh_ would miss this
  // row's text height.
  cell->rollHighBlock = [weak](double textHeight) {
    if (auto self = weak.lock()) self->rollHigh_ = textHeight;
  };
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->updateCell(datas_[static_cast<size_t>(path.section)]);
  return cell;
}

// Finds the post from where the button is now: its centre, (22, 18) for a 44 × 36 button, is
// converted to table coordinates and looked up there. A number stored in the button would go stale
// when a poll inserts posts above it. The result is empty when no row lies there or datas_ has no
// such post.
std::optional<int32_t> LiveViewController::sectionOf(ui::Control* sender) const {
  auto table = tableView.lock();
  if (!table || !sender) return std::nullopt;
  const ui::Rect b = sender->bounds();
  const ui::Point where = sender->convertPointToView({b.x() + b.width() / 2, b.y() + b.height() / 2}, table.get());
  auto path = table->indexPathForRowAtPoint(where);
  if (!path || path->section < 0 || path->section >= static_cast<int64_t>(datas_.size())) return std::nullopt;
  return static_cast<int32_t>(path->section);
}

void LiveViewController::playOrImages(ui::Control* sender) {
  auto section = sectionOf(sender);
  if (!section) return;
  const auto& item = datas_[static_cast<size_t>(*section)];
  const std::string video = item->video.value_or("");
  if (!video.empty()) {
    ui::Rect frame;
    if (auto table = tableView.lock()) frame = table->rectForRow({*section, 0});
    if (auto* page = delegate()) page->onTouchPlay(video, frame);
    return;
  }
  openPicture(item);
}

// Lays a scroll view over the page with the picture in it, which grows from a small square to the
// full width. The controller is also that scroll view's delegate, so the scroll callbacks below
// have to tell it from the table.
void LiveViewController::openPicture(const std::shared_ptr<ContentModel>& item) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  mainScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, screen.height()));
  mainScrollView_->setDelegate(this);
  mainScrollView_->setShowsHorizontalScrollIndicator(false);
  mainScrollView_->setShowsVerticalScrollIndicator(false);
  mainScrollView_->setPagingEnabled(true);
  mainScrollView_->setBackgroundColor(ui::Color::rgb255(100, 100, 100, 0.4));
  view()->addSubview(mainScrollView_);
  imageView1_ = AutoZoomImageView::initWithFrame(ui::Rect(w * 0.5, 40, 80, 80));
  imageView1_->setType(0);
  imageView1_->setUserInteractionEnabled(true);
  imageView1_->setImageUrl(item->image.value_or(""), EditionImages::getCurrentBundleImage("photo_bg"));
  mainScrollView_->addSubview(imageView1_);
  const double pw = static_cast<double>(foundation::integerValue(item->width.value_or("")));
  const double ph = static_cast<double>(foundation::integerValue(item->height.value_or("")));
  // A picture whose width reads 0 opens in a 4:3 box.
  const double height = pw > 0 ? ph * w / pw : w * 3 / 4;
  // A 640 × 480 picture on a 320-wide screen gives 480 * 320 / 640, so 320 × 240.
  const ui::Rect full(0, 0, w, height);
  // The animation holds its own reference, so closeView can reset imageView1_ while it still runs.
  auto picture = imageView1_;
  ui::View::animate(0.5, [picture, full] { picture->setFrame(full); });
  // A clear button the size of the overlay, added after the picture, so that a tap on the picture
  // closes it too.
  auto close = std::make_shared<ui::Button>(mainScrollView_->bounds());
  close->setBackgroundColor(ui::Color::clear());
  close->addTarget(this, &LiveViewController::closeView, ui::ControlEventTouchUpInside);
  mainScrollView_->addSubview(close);
  mainScrollView_->setContentSize({full.width(), full.height()});
  mainScrollView_->setMinimumZoomScale(1);
  mainScrollView_->setMaximumZoomScale(2);
  model_ = item;
}

void LiveViewController::closeView(ui::Control*) {
  if (!mainScrollView_) return;
  // Loops over a copy, because removeFromSuperview shortens the list being walked.
  for (auto& sub : std::vector<ui::ViewRef>(mainScrollView_->subviews())) sub->removeFromSuperview();
  mainScrollView_->removeFromSuperview();
  mainScrollView_.reset();
  imageView1_.reset();
}

ui::View* LiveViewController::viewForZoomingInScrollView(ui::ScrollView& scrollView) {
  if (&scrollView == mainScrollView_.get()) return imageView1_.get();
  return nullptr;
}

void LiveViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  auto table = tableView.lock();
  if (!table || &scrollView != table.get()) return;
  const double y = scrollView.contentOffset().y;
  // The gaps between posts scroll away with the posts instead of sticking to the top.
  ui::EdgeInsets inset = scrollView.contentInset();
  // From y = 0 to kSectionGap the top inset runs from 1 down to 1 - kSectionGap and then stays
  // there. A negative y, as during a pull-down, leaves it alone.
  if (y >= 0 && y <= kSectionGap)
    inset.top = 1 - y;
  else if (y > kSectionGap)
    inset.top = 1 - kSectionGap;
  // Setting an inset can itself cause a scroll callback, so an unchanged one is not set again.
  if (inset != scrollView.contentInset()) scrollView.setContentInset(inset);
  if (auto* page = gldelegate()) page->didScroll(y);
}

void LiveViewController::shareCell(ui::Control* sender) {
  if (auto section = sectionOf(sender)) handShareData(*section);
}

// Without a statisticsContent_ the fields taken from it fall back to empty text, 0 or false.
// handShareData passes "2" as the source for a post with a video and "1" for one without;
// touchShare passes "4" for the whole report.
Json LiveViewController::shareStatistics(const std::string& contentId, const std::string& source) const {
  const ContentModel* from = statisticsContent_.get();
  const std::string fullPath = from ? from->full_path.value_or("") : std::string();
  return Json{{"pageName", kPageName},
              {"contentId", contentId},
              {"catId", catid_},
              {"contentType", std::to_string(from ? from->contenttype : 0)},
              {"switchType", from ? from->switch_type.value_or("") : std::string()},
              {"isPush", isFromPush_},
              {"viewTime", std::to_string(static_cast<int64_t>(foundation::now()))},
              {"istop", from ? from->isTop : false},
              {"ppage", ViewTool::parentPath(fullPath)},
              {"fromlocal", fullPath},
              {"isFromInterest", from ? from->isGuess : false},
              {"isRelation", from ? from->isRelation : false},
              {"source", source}};
}

void LiveViewController::showShare(const std::string& title, const std::string& content, const std::string& url,
                                   const std::string& thumb) {
  // The local copy goes into the picture callback, so the sheet lives until the load answers even
  // if the controller is gone.
  auto sheet = shareModalView_;
  if (!sheet) return;
  sheet->title = title;
  sheet->content = content;
  sheet->url = url;
  // The sheet is reused, so the picture of the previous share has to go.
  sheet->image = nullptr;
  if (thumb.empty()) {
    sheet->show(false);
    return;
  }
  // The picture is fetched without holding up the screen; the sheet shows once it is there, or
  // without one when it cannot be had.
  ui::ImageLoader::shared().load(thumb, {}, [sheet](ui::ImageRef image) {
    sheet->image = image;
    sheet->show(false);
  });
}

// Shares one post under the report's title. shareText shortens the post's words before the link is
// appended, so the cut leaves the link whole.
void LiveViewController::handShareData(int32_t section) {
  if (section < 0 || section >= static_cast<int32_t>(datas_.size())) return;
  const auto& item = datas_[static_cast<size_t>(section)];
  const std::string redirect = item->redirect.value_or("");
  const bool isVideo = item->video && !item->video->empty();
  ShareService::sharedInstance().shareAndStatisticsData(shareStatistics(item->id.value_or(""), isVideo ? "2" : "1"));
  showShare(shareContent_ ? shareContent_->title.value_or("") : std::string(),
            shareText(item->content.value_or("")) + " 网站：" + redirect, redirect, item->thumb.value_or(""));
}

void LiveViewController::touchShare(ui::Control*) {
  if (!shareContent_) return;
  const std::string title = shareContent_->title.value_or("");
  const std::string redirect = shareContent_->redirect.value_or("");
  ShareService::sharedInstance().shareAndStatisticsData(shareStatistics(contentid_, "4"));
  showShare(title, title + " 网站：" + redirect, redirect, shareContent_->thumb.value_or(""));
}

// The publish view is kept between uses, so the kind and the report id are set before each show.
// It is created in viewDidLoad; without it a tap does nothing.
void LiveViewController::touchComment(ui::Control*) {
  if (!commentPublishView_) return;
  commentPublishView_->setIsLiveImage(true);
  commentPublishView_->setId(contentid_);
  commentPublishView_->show(false);
}

// The builder is registered under the name the constructor gives the base class; the two have to
// match for the page to get its views.
TVAPP_INTERFACE_REGISTRATIONS(LiveViewController) {
  registerScreen<LiveViewController>();
  ui::Nib::registerBuilder(LiveViewController::kInterfaceFile, buildLiveViewController);
}
