/*
 * Shows a set of pictures as pages to swipe through, with a caption and bars for comments,
 * favourites and sharing. The builder creates the views and stores them in the controller's
 * fields; viewDidLoad styles them and starts the request. The reply passes through onLoaded to
 * refreshView, which opens page 0 through changeView, and later swipes and jumps call changeView
 * again. contentEntity_ stays null until a reply brings an item, so methods that read it check it
 * or the picture count first. Pages report single taps back to hiddenOrShow, which fades the bars.
 */
#include "view/content/PhotoViewController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/FavouriteService.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "service/StatisticsService.h"
#include "view/comments/CommentController.h"
#include "view/comments/CommentPublishView.h"
#include "view/common/AlertTool.h"
#include "view/common/FavouriteAnswer.h"
#include "view/common/LoginSuccessTarget.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ShareModalView.h"
#include "view/common/ViewTool.h"
#include "view/content/PhotoView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/PageRefusal.h"

#include <algorithm>
#include <cmath>

namespace {

std::shared_ptr<ui::Button> photoBarButton(const ui::Rect& frame, const std::string& image) {
  auto b = std::make_shared<ui::Button>(frame);
  b->setImage(ui::Image::named(image), ui::ControlStateNormal);
  b->setAccessibilityIdentifier(image);
  return b;
}

// The interface file: the pager under a top bar (back and comment-list buttons), the caption area
// (title, page numbers, caption) and the bottom bar (comment field, favourite, share).
ui::Nib::Objects buildPhotoViewController(ui::Responder* owner) {
  // The pager is added first and covers the whole screen, so the bars and the caption added after
  // it lie on top of the pictures.
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::black());
  auto pager = std::make_shared<ui::ScrollView>(screen);
  root->addSubview(pager);

  auto top = std::make_shared<ui::View>(ui::Rect(0, 0, w, 64));
  root->addSubview(top);
  auto back = photoBarButton(ui::Rect(0, 20, 44, 44), "back_white");
  top->addSubview(back);
  auto commentList = photoBarButton(ui::Rect(w - 54, 20, 44, 44), "news_comment");
  top->addSubview(commentList);

  const double area = PhotoViewController::kCaptionAreaHeight;
  auto caption = std::make_shared<ui::View>(ui::Rect(0, h - 44 - area, w, area));
  root->addSubview(caption);
  auto title = std::make_shared<ui::Label>(ui::Rect(10, 10, w - 95, 30));
  caption->addSubview(title);
  auto current = std::make_shared<ui::Label>(ui::Rect(w - 51, 10, 18, 30));
  current->setTextColor(ui::Color::white());
  current->setTextAlignment(ui::TextAlignment::Right);
  caption->addSubview(current);
  auto line = std::make_shared<ui::Label>(ui::Rect(w - 31, 17.5, 1, 15));
  line->setBackgroundColor(ui::Color::white());
  // The line between the two page numbers stays hidden until refreshView has a total to show.
  line->setHidden(true);
  caption->addSubview(line);
  auto total = std::make_shared<ui::Label>(ui::Rect(w - 28, 10, 18, 30));
  total->setTextColor(ui::Color::rgb255(190, 190, 190));
  caption->addSubview(total);
  auto text = std::make_shared<ui::TextView>(ui::Rect(7, 40, w - 14, area - 40));
  text->setBackgroundColor(ui::Color::clear());
  text->setTextColor(ui::Color::white());
  text->setFont(ui::Font::systemFont(14));
  caption->addSubview(text);

  auto bottom = std::make_shared<ui::View>(ui::Rect(0, h - 44, w, 44));
  bottom->setBackgroundColor(ui::Color::rgb255(20, 20, 20));
  root->addSubview(bottom);
  auto edit = std::make_shared<ui::View>(ui::Rect(10, 7, w - 125, 30));
  edit->setBackgroundColor(ui::Color::rgb255(60, 60, 60));
  bottom->addSubview(edit);
  // The button has the same frame as the grey box and lies over it: the box gives the look, the
  // button takes the tap.
  auto field = std::make_shared<ui::Button>(ui::Rect(10, 7, w - 125, 30));
  field->setTitle(std::string("写评论..."), ui::ControlStateNormal);
  field->setTitleColor(ui::Color::rgb255(160, 160, 160), ui::ControlStateNormal);
  field->titleLabel().setFont(ui::Font::systemFont(14));
  field->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  field->setContentEdgeInsets({0, 10, 0, 0});
  bottom->addSubview(field);
  auto fav = photoBarButton(ui::Rect(w - 100, 0, 44, 44), "news_collection");
  bottom->addSubview(fav);
  auto share = photoBarButton(ui::Rect(w - 56, 0, 44, 44), "video_full_share");
  bottom->addSubview(share);

  // Fields and button targets are connected only for an owner of this class; for another owner the
  // views are still built and returned, but unconnected.
  if (auto* page = dynamic_cast<PhotoViewController*>(owner)) {
    page->mainScrollView = pager;
    page->topBarView = top;
    page->backButton = back;
    page->commentButton = commentList;
    page->contentView = caption;
    page->titLabel = title;
    page->currentPageLabel = current;
    page->toalPageLabel = total;
    page->spLine = line;
    page->contentTextView = text;
    page->bottomView = bottom;
    page->editView = edit;
    page->conmentBu = field;
    page->favBtn = fav;
    page->searchBut = share;
    back->addTarget(page, &BaseViewController::backTapped, ui::ControlEventTouchUpInside);
    commentList->addTarget(page, &PhotoViewController::comment, ui::ControlEventTouchUpInside);
    field->addTarget(page, &PhotoViewController::touchComment, ui::ControlEventTouchUpInside);
    fav->addTarget(page, &PhotoViewController::fav, ui::ControlEventTouchUpInside);
    share->addTarget(page, &PhotoViewController::share, ui::ControlEventTouchUpInside);
  }
  return {root};
}

// The cast drops the fraction, so the time is in whole seconds.
int64_t photoNowSeconds() { return static_cast<int64_t>(foundation::now()); }

// Moves a view sideways and keeps its top and height; without a width argument the width stays
// too. A null view is ignored, so callers can pass a field that was never filled.
void setPhotoX(ui::View* view, double x, std::optional<double> width = std::nullopt) {
  if (!view) return;
  const ui::Rect f = view->frame();
  view->setFrame(ui::Rect(x, f.y(), width.value_or(f.width()), f.height()));
}

void setPhotoY(ui::View* view, double y) {
  if (!view) return;
  const ui::Rect f = view->frame();
  view->setFrame(ui::Rect(f.x(), y, f.width(), f.height()));
}

}  // namespace

PhotoViewController::PhotoViewController() : BaseViewController(kInterfaceFile) {}

PhotoViewController::~PhotoViewController() {
  // The publish panel is shared and may outlive the page, so it is told to forget its delegate
  // here.
  if (commentPublishView_) commentPublishView_->setDelegate(nullptr);
}

int64_t PhotoViewController::pictureCount() const {
  // 0 stands both for a set that hasn't loaded and for one without pictures, so an index below
  // this count proves that contentEntity_ is there.
  return contentEntity_ ? static_cast<int64_t>(contentEntity_->pictureurls.size()) : 0;
}

// The first and last page, both included, within two of the index and inside the set. With 5
// pictures, index 0 gives 0 to 2 and index 4 gives 2 to 4. With none, the last is -1, below the
// first, so a loop from first to last does nothing.
std::pair<int64_t, int64_t> PhotoViewController::pageWindow(int64_t index, int64_t count) {
  return {std::max<int64_t>(0, index - 2), std::min<int64_t>(count - 1, index + 2)};
}

void PhotoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height();
  AlertTool::setHUDStyle(1);
  shareModalView_ = ShareModalView::loadFromNib();
  view()->setBackgroundColor(ui::Color::black());
  if (mainScrollView) {
    mainScrollView->setTag(kPagerTag);
    mainScrollView->setDelegate(this);
    mainScrollView->setBackgroundColor(ui::Color::clear());
    mainScrollView->setShowsHorizontalScrollIndicator(false);
    mainScrollView->setShowsVerticalScrollIndicator(false);
    mainScrollView->setPagingEnabled(true);
    // The pager fills the screen, so one paging step is exactly one screen width; changeView and
    // scrollViewDidEndDecelerating count on that.
    mainScrollView->setFrame(ui::Rect(0, 0, w, h));
  }
  page_ = 0;
  if (editView) {
    editView->layer().cornerRadius = 4;
    editView->setClipsToBounds(true);
  }
  if (contentTextView) contentTextView->setEditable(false);
  // The comment thread's id comes from the category and content ids alone, so comments can be
  // opened before the set has loaded.
  commentId_ = CommentController::threadId(catid_, contentid_);
  loadContent();
  if (titLabel) {
    titLabel->setTextColor(ui::Color::white());
    titLabel->setShadowColor(ui::Color::black());
    titLabel->setShadowOffset({1, 1});
    titLabel->setFont(ui::Font::boldSystemFont(18));
  }
  if (currentPageLabel) currentPageLabel->setFont(ui::Font::boldSystemFont(20));
  if (toalPageLabel) toalPageLabel->setFont(ui::Font::boldSystemFont(20));
  commentPublishView_ = CommentPublishView::loadFromNib();
  if (commentPublishView_) {
    commentPublishView_->setDelegate(sharedAs<PhotoViewController>());
    commentPublishView_->setCommentid(commentId_);
  }
  // Comes last and sets the frames again from the current screen size, whatever the interface file
  // gave them.
  layoutBars();
}

// Places the bars for the current screen width. The order matters in the bottom bar, because each
// step reads a frame set by an earlier one: the field takes its width from the box, the favourite
// button stands 25 beyond that width, and the share button starts where the favourite button ends.
// On a screen 375 wide the box is 250 wide, the favourite button starts at 275 and, being 44 wide,
// puts the share button at 319.
void PhotoViewController::layoutBars() {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height();
  if (topBarView) {
    topBarView->setFrame(ui::Rect(0, 0, w, 64));
    topBarView->setBackgroundColor(ui::Color::patternImage(ui::Image::named("p_topView_bg")));
  }
  if (commentButton) setPhotoX(commentButton.get(), w - commentButton->frame().width() - 10);
  if (bottomView) bottomView->setFrame(ui::Rect(0, h - 44, w, 44));
  if (editView) setPhotoX(editView.get(), editView->frame().x(), w - 125);
  if (conmentBu && editView) setPhotoX(conmentBu.get(), conmentBu->frame().x(), editView->frame().width());
  if (favBtn && editView) setPhotoX(favBtn.get(), editView->frame().width() + 25);
  if (searchBut && favBtn) setPhotoX(searchBut.get(), favBtn->frame().maxX());
  if (contentView) {
    // The caption area keeps its own height and is set directly above the bottom bar, which is 44
    // high.
    const double area = contentView->frame().height();
    contentView->setFrame(ui::Rect(0, h - 44 - area, w, area));
    contentView->setBackgroundColor(ui::Color::patternImage(ui::Image::named("p_title_bg")));
  }
}

void PhotoViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  // Set again here because viewWillDisappear resets the style, and coming back from a pushed
  // screen doesn't run viewDidLoad a second time.
  AlertTool::setHUDStyle(1);
}

// Undoes what viewWillAppear changed outside this page: the navigation bar and the HUD style are
// shared with other screens, which would otherwise keep this page's look.
void PhotoViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
  AlertTool::setHUDStyle(0);
}

void PhotoViewController::loadContent() {
  showHUD(std::string());
  const Json params = {{"_ck", "*"}, {"catid", catid_}, {"id", contentid_}};
  // The request may end after the page has been closed; the weak pointer lets the page go, and a
  // late answer is then ignored.
  std::weak_ptr<PhotoViewController> weak = sharedAs<PhotoViewController>();
  MobService::sharedInstance().modelRequestWithInfo(
      params, kShowAction, "POST", modelClass<ContentModel>(),
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onLoaded(reply);
      },
      [weak](const std::string&) {
        if (auto self = weak.lock()) self->dismissHUD();
      });
}

void PhotoViewController::onLoaded(const ResponseModel& reply) {
  // A refused reply ends here, and contentEntity_ keeps the value it had.
  if (sayRefusal(reply)) return;
  auto entity = reply.model<ContentModel>();
  if (!entity) {
    foundation::log::error("picture set " + contentid_ + ": the reply holds no item");
    return;
  }
  // The item must be stored before the next two calls, since both return at once without it. A
  // view is thus reported only after a set has really arrived.
  contentEntity_ = entity;
  refreshView();
  addStatistics();
}

void PhotoViewController::refreshView() {
  if (!contentEntity_) return;
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height();
  const int64_t count = pictureCount();
  if (toalPageLabel) toalPageLabel->setText(std::to_string(count));
  if (titLabel) titLabel->setText(contentEntity_->title.value_or(""));
  if (spLine) spLine->setHidden(false);
  // The content is one screen width per picture: 4 pictures on a screen 375 wide make 1500. Its
  // height is 108 less than the screen, the 64 and 44 of the two bars, and as that is lower than
  // the pager itself, the pager has nothing to scroll vertically.
  if (mainScrollView) mainScrollView->setContentSize({w * static_cast<double>(count), h - 108});
  if (favBtn) {
    const bool marked = FavouriteService::isFavourite(*contentEntity_);
    favBtn->setImage(ui::Image::named(marked ? "news_collection_h" : "news_collection"), ui::ControlStateNormal);
    favBtn->setAccessibilityIdentifier(marked ? "news_collection_h" : "news_collection");
  }
  changeView(0);
}

// Keeps page views only for the index and two pages on either side, so that a long set doesn't
// hold all its pictures at once, then updates the caption and page number for the index. Moving to
// page 5 removes pages outside 3 to 7, keeps those in the range that exist, and creates the
// others. The lock is held to the end and isn't recursive, so nothing called from here may call
// changeView again.
void PhotoViewController::changeView(int64_t index) {
  std::lock_guard<std::mutex> lock(windowLock_);
  if (!mainScrollView) return;
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height();
  const int64_t count = pictureCount();
  // The loop runs over a copy, because removing a page changes the pager's own list.
  for (auto& sub : std::vector<ui::ViewRef>(mainScrollView->subviews())) {
    const int64_t j = sub->tag() - kPageTagBase;
    // Subviews with a tag below the base aren't pages and are left alone.
    if (sub->tag() >= kPageTagBase && (j < index - 2 || j > index + 2)) sub->removeFromSuperview();
  }
  for (int64_t j = index - 2; j <= index + 2; ++j) {
    // A page that exists is used again, with the picture it has already loaded.
    if (auto existing = mainScrollView->viewWithTagRef(kPageTagBase + j)) {
      mainScrollView->sendSubviewToBack(existing.get());
      continue;
    }
    // The window reaches past both ends of the set: at index 0 it starts at -2, and no page is
    // made there.
    if (j < 0 || j >= count) continue;
    // Page j starts at j screen widths, which is where paging stops: on a screen 375 wide, page 2
    // lies at 750.
    auto page = PhotoView::initWithFrame(ui::Rect(static_cast<double>(j) * w, 20, w, h - 20));
    page->setDelegete(this);
    page->setTag(kPageTagBase + j);
    page->setBackgroundColor(ui::Color::clear());
    mainScrollView->addSubview(page);
    const auto& picture = contentEntity_->pictureurls[static_cast<size_t>(j)];
    // An entry may be null; its page is still made, with an empty address, so the later pages keep
    // their places.
    page->setUrl(picture ? picture->url.value_or("") : std::string());
    page->downloadImage();
    mainScrollView->sendSubviewToBack(page.get());
  }
  // Past this point the picture at the index is read, so an empty set or an index outside it must
  // stop here.
  if (index < 0 || index >= count) return;
  // From 10 pictures on, the numbers can have two digits, so both labels grow from 18 to 35 and
  // move left to make room. The first label then ends at w - 50 instead of w - 33, and the line
  // follows 2 after it in both cases.
  if (count > 9) {
    setPhotoX(currentPageLabel.get(), w - 85, 35);
    setPhotoX(toalPageLabel.get(), w - 45, 35);
  } else {
    setPhotoX(currentPageLabel.get(), w - 51, 18);
    setPhotoX(toalPageLabel.get(), w - 28, 18);
  }
  if (spLine && currentPageLabel) setPhotoX(spLine.get(), currentPageLabel->frame().maxX() + 2);
  // The title starts at 10 and ends where the current page number begins, so it has to be set
  // after that label has moved. Its top of 10 is only temporary: contentTextViewHeight puts the
  // whole row in place.
  if (titLabel && currentPageLabel) titLabel->setFrame(ui::Rect(10, 10, currentPageLabel->frame().x() - 10, 30));
  const auto& picture = contentEntity_->pictureurls[static_cast<size_t>(index)];
  if (contentTextView) contentTextView->setText(picture ? picture->alt.value_or("") : std::string());
  // Measures the caption, so the new text must already be set.
  contentTextViewHeight();
  if (currentPageLabel) currentPageLabel->setText(std::to_string(index + 1));
}

// Fits the caption to its text and sets it against the bottom of the caption area, with the row of
// title and page numbers directly above. In an area 200 high, a caption of 60 starts at 140, the
// row at 110 and the line at 117.5.
void PhotoViewController::contentTextViewHeight() {
  if (!contentTextView || !contentView) return;
  const double w = ui::Screen::mainBounds().width();
  const double width = contentTextView->frame().width();
  // The very large height leaves the measurement unlimited, so the answer is what the whole text
  // needs at this width; captionSize then decides the height used and whether the text scrolls.
  const double needed = contentTextView->sizeThatFits({width, 1e6}).height;
  const auto [height, scrolls] = captionSize(needed);
  contentTextView->setScrollEnabled(scrolls);
  // A caption that doesn't scroll takes no touches of its own.
  contentTextView->setUserInteractionEnabled(scrolls);
  const double area = contentView->frame().height();
  contentTextView->setFrame(ui::Rect(7, area - height, w - 14, height));
  const double titleTop = area - height - 30;
  setPhotoY(titLabel.get(), titleTop);
  setPhotoY(currentPageLabel.get(), titleTop);
  setPhotoY(toalPageLabel.get(), titleTop);
  // The line is 15 high in a row of 30, so 7.5 centres it.
  setPhotoY(spLine.get(), titleTop + 7.5);
}

void PhotoViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  if (&scrollView != mainScrollView.get()) return;
  const double w = ui::Screen::mainBounds().width();
  // The offset divided by the screen width gives the page: 750 on a screen 375 wide is page 2.
  const auto index = static_cast<int64_t>(std::trunc(scrollView.contentOffset().x / w));
  // A swipe that falls back to the same page leaves the page views and the caption as they are.
  if (index != page_) changeView(index);
  page_ = static_cast<int32_t>(index);
  // The page left behind goes back to its whole picture.
  if (lastSettledPage_ != index + 1)
    if (auto* left = dynamic_cast<PhotoView*>(mainScrollView->viewWithTag(500000 + lastSettledPage_)))
      if (left->scrollView() && left->scrollView()->zoomScale() > 1) left->scrollView()->setZoomScale(1, false);
  lastSettledPage_ = index + 1;
}

void PhotoViewController::hiddenOrShow(PhotoView*) {
  auto top = topBarView, caption = contentView, bottom = bottomView;
  ui::View::animate(
      0.3,
      [top, caption, bottom] {
        // The bars come back only when both the top bar and the caption are fully transparent; in
        // any other state all three fade out, so they can't end up half shown.
        const bool hidden = top && caption && top->alpha() == 0 && caption->alpha() == 0;
        for (auto* v : {top.get(), caption.get(), bottom.get()})
          if (v) v->setAlpha(hidden ? 1 : 0);
      },
      {}, kOverlayFadeDelay);
}

void PhotoViewController::gotoPage(int64_t index) {
  // The pages around the target are made before the scroll starts, so the animation doesn't arrive
  // at an empty place.
  changeView(index);
  if (mainScrollView)
    mainScrollView->setContentOffset({static_cast<double>(index) * ui::Screen::mainBounds().width(), 0}, true);
}

void PhotoViewController::comment(ui::Control*) {
  auto list = screenFromInterfaceFile<CommentController>();
  if (!list) return;
  list->setCommentid(commentId_);
  list->setIsShowWhiteStyle(true);
  if (auto* nav = navigationController()) nav->pushViewController(list, true);
}

void PhotoViewController::touchComment(ui::Control*) {
  if (!commentPublishView_) return;
  commentPublishView_->setCommentid(commentId_);
  commentPublishView_->show(false);
}

void PhotoViewController::onDidPublishSuccess(const std::string&, const std::string&) {}

void PhotoViewController::fav(ui::Control*) {
  // Nothing to mark before the set has loaded.
  if (!contentEntity_) return;
  std::weak_ptr<PhotoViewController> weak = sharedAs<PhotoViewController>();
  // The action may wait for a login, and the page may be closed meanwhile, so it is held weakly.
  whenSignedIn(navigationController(), [weak] {
    if (auto self = weak.lock()) self->hanFav();
  });
}

void PhotoViewController::hanFav() {
  if (!contentEntity_) return;
  showHUD(std::string());
  std::weak_ptr<PhotoViewController> weak = sharedAs<PhotoViewController>();
  FavouriteAnswerRules rules;
  rules.sayRefusedRemovalWhenPushedOff = false;
  FavouriteService::toggle(MobService::sharedInstance(), contentEntity_,
                           favouriteAnswer(rules, weak, [weak](bool favourite) {
                             // The button's picture changes in this callback, not at the tap, so
                             // it follows the outcome that the service reports.
                             auto self = weak.lock();
                             if (!self || !self->favBtn) return;
                             const char* picture = favourite ? "video_fav_h" : "video_fav";
                             self->favBtn->setImage(ui::Image::named(picture), ui::ControlStateNormal);
                             self->favBtn->setAccessibilityIdentifier(picture);
                           }));
}

void PhotoViewController::share(ui::Control*) {
  // Nothing to share before the set has loaded.
  if (!contentEntity_ || !shareModalView_) return;
  const std::string thumb = contentEntity_->thumb.value_or("");
  if (thumb.empty()) {
    openShare(nullptr);
    return;
  }
  // From the picture cache (at once when it is there); a picture that cannot be had leaves the
  // share without one.
  std::weak_ptr<PhotoViewController> weak = sharedAs<PhotoViewController>();
  // The sheet opens from the callback, so the page may have been closed by then.
  MobService::sharedInstance().downloadImg(
      thumb, [weak](const std::string&, const std::string&, const std::optional<std::string>& path) {
        if (auto self = weak.lock()) self->openShare(path ? ui::Image::withContentsOfFile(*path) : nullptr);
      });
}

void PhotoViewController::openShare(const std::shared_ptr<ui::Image>& image) {
  if (!contentEntity_ || !shareModalView_) return;
  const std::string title = contentEntity_->title.value_or("");
  const std::string url = contentEntity_->url.value_or("");
  // All four values are replaced before the sheet is shown; a null image also clears the picture
  // of an earlier share.
  shareModalView_->title = title;
  shareModalView_->content = title + " 网站：" + url;
  shareModalView_->url = url;
  shareModalView_->image = image;
  shareModalView_->show(false);
}

void PhotoViewController::back(ui::Control* sender) { backBtnPre(sender); }

void PhotoViewController::addStatistics() {
  if (!contentEntity_) return;
  const auto& e = *contentEntity_;
  const std::string fullPath = e.full_path.value_or("");
  const std::string title = e.title.value_or("");
  // The clock is read once, so the two times in the report are equal.
  const int64_t now = photoNowSeconds();
  // The second argument joins path and title: "a" and "T" give "a_T". Missing texts are sent as
  // empty strings, and the category and the flags come from the page's own fields, not from the
  // loaded item.
  StatisticsService::sharedInstance().actionContentView(
      "PhotoViewController", fullPath + "_" + title, now, Json(e.id.value_or("")), Json(title), Json(catid_),
      Json(std::to_string(e.contenttype)), Json(e.switch_type.value_or("")), isFromPush_, now, false,
      Json(ViewTool::parentPath(fullPath)), Json(fullPath), isGuess_, isRelation_, 3);
}

// Registers both the screen and its builder; the builder goes under the same name that the
// constructor hands to the base class.
TVAPP_INTERFACE_REGISTRATIONS(PhotoViewController) {
  registerScreen<PhotoViewController>();
  ui::Nib::registerBuilder(PhotoViewController::kInterfaceFile, buildPhotoViewController);
}
