/*
 * Runs the article screen: builds its view tree, asks the service for the article, and turns the
 * reply into a header, an HTML body and the sections under it. The header is filled first, then
 * the body goes to the web view; when that has loaded, the lower sections are added and the
 * pictures are fetched into the page. Section heights live in constraint fields, and a change to
 * one shows only after layoutSections has stacked everything again. Replies and delayed calls hold
 * the screen weakly, so one that comes after it is gone does nothing.
 */
#include "view/content/NewsContentController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/FavouriteService.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/content/PageReply.h"
#include "service/StatisticsService.h"
#include "view/comments/CommentController.h"
#include "view/comments/CommentPublishView.h"
#include "view/common/AlertTool.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/DateTool.h"
#include "view/common/ImageZoomViewController.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/LinkGate.h"
#include "view/common/PzNavigationController.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ShareModalView.h"
#include "view/common/ShareService.h"
#include "view/common/SingleWebController.h"
#include "view/common/ViewTool.h"
#include "view/common/WebController.h"
#include "view/content/CommentView.h"
#include "view/content/PhotoViewController.h"
#include "view/content/RelationNewsView.h"
#include "view/content/VoteCustomView.h"
#include "view/media/AudioPlayerView.h"

#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/html/HtmlDocument.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kArticleBottomBarHeight = 49;
// The 32-point share buttons sit at 9 in this row, which leaves 9 below them: 9 + 32 + 9 = 50.
constexpr double kArticleShareRowHeight = 50;
// The header's design: the title's top and design height, and the source line below it.
constexpr double kArticleTitleTop = 10, kArticleTitleDesignHeight = 30, kArticleSourceHeight = 20;
// A stored user setting, read in downImages. The string is the key it was saved under, so changing
// it would lose the reader's choice.
constexpr const char* kArticleNoPicturesOnMobileDataKey = "isNotCanWWANLoadImage";

// The picture's name is also the accessibility identifier, so renaming a picture changes how the
// button is found.
std::shared_ptr<ui::Button> articleBarButton(const ui::Rect& frame, const char* picture) {
  auto b = std::make_shared<ui::Button>(frame);
  b->setImage(ui::Image::named(picture), ui::ControlStateNormal);
  b->setAccessibilityIdentifier(picture);
  return b;
}

// The bar's white icons (drawn for the picture viewer's dark bars) on a grey disc.
void articleIconDisc(ui::Button& b) {
  b.setBackgroundColor(ui::Color::rgb255(178, 178, 178));
  // Half the width makes a circle only when the button is square and has its final size: 35 wide
  // gives a radius of 17.5. Call this after any sizing.
  b.layer().cornerRadius = b.frame().width() / 2;
  b.setClipsToBounds(true);
}

// The title is only a start value: in topic mode onContent replaces it with the side's letter and
// percentage.
std::shared_ptr<ui::Button> articleSideButton(const ui::Rect& frame, const char* title) {
  auto b = std::make_shared<ui::Button>(frame);
  b->setBackgroundColor(ui::Color::white());
  b->setTitle(std::string(title), ui::ControlStateNormal);
  b->setTitleColor(ui::Color::rgb255(63, 92, 169), ui::ControlStateNormal);
  b->titleLabel().setFont(ui::Font::systemFont(15));
  return b;
}

// The interface file: the article scrolls in one scroll view (header, page, share row, poll, like
// row, related news, advert, comments) over a bottom bar with the comment box and the favourite,
// comment and share buttons; in topic mode the two side buttons cover the bar.
ui::Nib::Objects buildNewsContentController(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height(), bar = kArticleBottomBarHeight;
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto* page = dynamic_cast<NewsContentController*>(owner);
  // An owner of another type gets the bare white root, since the parts below are stored in the
  // article screen's own fields.
  if (!page) return {root};

  page->scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, h - bar));
  page->scrollView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(page->scrollView);

  page->topView = std::make_shared<ui::View>(ui::Rect(0, 0, w, 75));
  // The header clips, so whatever refreshView adds below its current height stays unseen until
  // topViewHeightConstraint has grown and been laid out.
  page->topView->setClipsToBounds(true);
  page->newsTitle = std::make_shared<ui::Label>(ui::Rect(10, kArticleTitleTop, w - 20, kArticleTitleDesignHeight));
  page->newsTitle->setFont(ui::Font::boldSystemFont(20));
  page->newsTitle->setTextColor(ui::Color::rgb255(34, 34, 34));
  page->newsTitle->setNumberOfLines(0);
  page->topView->addSubview(page->newsTitle);
  page->copyform = std::make_shared<ui::Label>(ui::Rect(10, 45, w - 20, kArticleSourceHeight));
  page->copyform->setFont(ui::Font::systemFont(12));
  page->copyform->setTextColor(ui::Color::rgb255(153, 153, 153));
  page->topView->addSubview(page->copyform);
  page->descView = std::make_shared<ui::View>(ui::Rect(0, 0, w, 40));
  page->desTExtView = std::make_shared<ui::TextView>(ui::Rect(10, 0, w - 20, 40));
  page->descView->addSubview(page->desTExtView);
  page->imagesView = std::make_shared<ui::View>(ui::Rect(0, 0, w, 200));
  page->coverImageView = AutoZoomImageView::initWithFrame(ui::Rect(10, 0, w - 20, 200));
  page->imagesView->addSubview(page->coverImageView);
  // An invisible button over the cover takes the tap. Its flexible size makes it follow when
  // refreshView gives the picture block its real frame.
  auto coverTap = std::make_shared<ui::Button>(ui::Rect(0, 0, w, 200));
  coverTap->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  coverTap->addTarget(page, &NewsContentController::touchImages, ui::ControlEventTouchUpInside);
  page->imagesView->addSubview(coverTap);
  page->scrollView->addSubview(page->topView);

  page->webView = std::make_shared<ui::WebView>(ui::Rect(0, 75, w, NewsContentController::kWebViewDesignHeight));
  page->webViewHeightConstraint = NewsContentController::kWebViewDesignHeight;
  page->scrollView->addSubview(page->webView);

  page->shareView = std::make_shared<ui::View>(ui::Rect(0, 0, w, kArticleShareRowHeight));
  page->shareDesLabel = std::make_shared<ui::Label>(ui::Rect(10, 10, 60, 30));
  page->shareDesLabel->setText("分享到");
  page->shareView->addSubview(page->shareDesLabel);
  page->weixBtn = articleBarButton(ui::Rect(75, 9, 32, 32), "share_weixin");
  page->weixpyqBtn = articleBarButton(ui::Rect(125, 9, 32, 32), "share_pyq");
  page->weiboBtn = articleBarButton(ui::Rect(175, 9, 32, 32), "share_weibo");
  for (const auto& b : {page->weixBtn, page->weixpyqBtn, page->weiboBtn}) page->shareView->addSubview(b);
  page->weixBtn->addTarget(page, &NewsContentController::touchWeix, ui::ControlEventTouchUpInside);
  page->weixpyqBtn->addTarget(page, &NewsContentController::touchWeixPyq, ui::ControlEventTouchUpInside);
  page->weiboBtn->addTarget(page, &NewsContentController::touchWeibo, ui::ControlEventTouchUpInside);
  page->scrollView->addSubview(page->shareView);

  // These sections start with no height and clip, so one that never gets content leaves no gap.
  // The order here sets only which view lies in front; layoutSections decides the order down the
  // page.
  for (auto* section :
       {&page->voteView, &page->likeView, &page->relationBaseNewsView, &page->advertBaseView, &page->commentBaseView}) {
    *section = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0));
    (*section)->setClipsToBounds(true);
    page->scrollView->addSubview(*section);
  }
  // A hidden section is passed over in the stacking, so the row takes no room until it is shown,
  // whatever its height.
  page->likeView->setHidden(true);

  page->bottomView = std::make_shared<ui::View>(ui::Rect(0, h - bar, w, bar));
  page->bottomView->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  page->bottomView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
  root->addSubview(page->bottomView);
  // On a 320-point screen the box runs from 10 to 200, and the three round buttons start at 205,
  // 242 and 279.
  page->commentView = std::make_shared<ui::View>(ui::Rect(10, 7, w - 130, bar - 14));
  page->commentView->setBackgroundColor(ui::Color::white());
  page->commentEntryBtn = std::make_shared<ui::Button>(ui::Rect(0, 0, w - 130, bar - 14));
  page->commentEntryBtn->setTitle(std::string("写评论..."), ui::ControlStateNormal);
  page->commentEntryBtn->setTitleColor(ui::Color::rgb255(164, 164, 164), ui::ControlStateNormal);
  page->commentEntryBtn->titleLabel().setFont(ui::Font::systemFont(14));
  page->commentEntryBtn->addTarget(page, &NewsContentController::touchComment, ui::ControlEventTouchUpInside);
  page->commentView->addSubview(page->commentEntryBtn);
  page->bottomView->addSubview(page->commentView);
  page->commentBtn = articleBarButton(ui::Rect(w - 115, 7, 35, 35), "news_comment");
  page->commentBtn->addTarget(page, &NewsContentController::touchCommentBtn, ui::ControlEventTouchUpInside);
  page->bottomView->addSubview(page->commentBtn);
  page->collectionBtn = articleBarButton(ui::Rect(w - 78, 7, 35, 35), "news_collection");
  page->collectionBtn->addTarget(page, &NewsContentController::touchCollection, ui::ControlEventTouchUpInside);
  page->bottomView->addSubview(page->collectionBtn);
  page->shareBtn = articleBarButton(ui::Rect(w - 41, 7, 35, 35), "web_share");
  page->shareBtn->addTarget(page, &NewsContentController::touchShare, ui::ControlEventTouchUpInside);
  page->bottomView->addSubview(page->shareBtn);
  for (auto* b : {page->commentBtn.get(), page->collectionBtn.get()}) articleIconDisc(*b);
  // Added last, so it lies over the comment box. It is w - 120 wide and ends before the round
  // buttons, which start at w - 115.
  page->topicView = std::make_shared<ui::View>(ui::Rect(0, 0, w - 120, bar));
  page->topicView->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  // Two halves and three gaps of 10 fill the topic view: at 320 points each half is 85, A runs
  // from 10 to 95 and B from 105 to 190, in a width of 200.
  const double half = (w - 150) / 2;
  page->topicABtn = articleSideButton(ui::Rect(10, 7, half, bar - 14), "A");
  page->topicBBtn = articleSideButton(ui::Rect(20 + half, 7, half, bar - 14), "B");
  page->topicABtn->addTarget(page, &NewsContentController::touchTopicA, ui::ControlEventTouchUpInside);
  page->topicBBtn->addTarget(page, &NewsContentController::touchTopicB, ui::ControlEventTouchUpInside);
  page->topicView->addSubview(page->topicABtn);
  page->topicView->addSubview(page->topicBBtn);
  page->bottomView->addSubview(page->topicView);
  return {root};
}

double articleScreenWidth() { return ui::Screen::mainBounds().width(); }

// The clock's fraction of a second is dropped.
int64_t articleNowSeconds() { return static_cast<int64_t>(foundation::now()); }

}  // namespace

// ---- The screen ------------------------------------------------------------------------------

NewsContentController::NewsContentController() : BaseViewController(kInterfaceFile) {}

// The web view was given a plain pointer to this screen, and the view may outlive it if someone
// else still holds it, so the link is cut here. The comment sheet is unlinked in the same way.
NewsContentController::~NewsContentController() {
  if (webView) webView->setDelegate(nullptr);
  if (_commentPublishView) _commentPublishView->setDelegate(nullptr);
}

// The parts must be set up before the request goes out, because the reply fills the views, the
// loading cover and the picture lists that setUp prepares.
void NewsContentController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setUp();
  loadContent();
}

// Prepares everything that does not depend on the article. The interface file's parts may be
// missing, so each is checked before use. The loading cover goes up first and stays until
// refreshView or a failure deals with it.
void NewsContentController::setUp() {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  if (webView) webView->setOpaque(false);
  showLoadingView("", ui::Rect(0, 0, w, screen.height() - 64));
  _needDownImages.clear();
  _imageUrls.clear();
  // catid_ and contentid_ must be set before the view loads: the thread built from them here is
  // the one the publish sheet posts to.
  _commentId = CommentController::threadId(catid_, contentid_);
  if (scrollView) {
    scrollView->setShowsVerticalScrollIndicator(true);
    scrollView->setScrollsToTop(true);
  }
  if (auto bundle = ConfigService::sharedInstance().getCurrentBundle())
    placeHolderPath_ = placeholderAddress(bundle->pathForResource("wu_logo.png", "").value_or(""));
  if (webView) {
    webView->setDelegate(this);
    // The body does not scroll by itself. It is made as tall as its content, and the outer scroll
    // view moves it together with the other sections.
    webView->scrollView().setScrollEnabled(false);
  }
  // The design height was drawn for a 320-point screen, so it grows with the width: at 375 points
  // it is multiplied by about 1.17. This is only a first height, until the engine reports the real
  // one.
  webViewHeightConstraint = webViewHeightConstraint * w / 320;
  if (commentView) {
    commentView->layer().cornerRadius = 6;
    commentView->setClipsToBounds(true);
    commentView->layer().borderWidth = 0.5;
    commentView->layer().borderColor = ui::Color::rgb255(223, 223, 223);
  }
  for (auto* b : {weixBtn.get(), weixpyqBtn.get(), weiboBtn.get()}) {
    if (!b) continue;
    b->layer().cornerRadius = 16;
    b->setClipsToBounds(true);
    b->layer().borderWidth = 1;
    b->layer().borderColor = ui::Color::rgb255(239, 239, 239);
    b->setHidden(true);
  }
  if (shareDesLabel) {
    shareDesLabel->setHidden(true);
    if (weixBtn) {
      // Spreads the three buttons over the room right of the label, with four equal gaps. At 320
      // points, with the label ending at 70 and buttons 32 wide, (320 - 70 - 96) / 4 = 38.5, cut
      // to 38.
      const ui::Rect l = shareDesLabel->frame();
      weixpyqBtnLeftConstraint = weiboBtnLeftConstraint =
          std::trunc((w - l.x() - l.width() - 3 * weixBtn->frame().width()) * 0.25);
    }
  }
  _shareModalView = ShareModalView::loadFromNib();
  _commentPublishView = CommentPublishView::loadFromNib();
  if (_commentPublishView) {
    _commentPublishView->setDelegate(sharedAs<NewsContentController>());
    _commentPublishView->setCommentid(_commentId);
  }
  // Exactly one of the two ways to comment stays usable: a debate hides the comment box and
  // disables the bar's comment button, while a plain article hides the topic view and disables its
  // side buttons.
  if (isTopic_) {
    for (auto* b : {topicABtn.get(), topicBBtn.get()}) {
      if (!b) continue;
      b->layer().cornerRadius = 17;
      b->setClipsToBounds(true);
      b->layer().borderWidth = 0.5;
      b->layer().borderColor = ui::Color::rgb255(150, 166, 208);
    }
    if (commentBtn) commentBtn->setEnabled(false);
    if (commentView) commentView->setHidden(true);
  } else {
    if (topicView) topicView->setHidden(true);
    if (topicABtn) topicABtn->setEnabled(false);
    if (topicBBtn) topicBBtn->setEnabled(false);
  }
  _commentRightBtn = std::make_shared<ui::Button>(ui::Rect(0, 0, 30, 30));
  _commentRightBtn->setBackgroundImage(ui::Image::named("news_comment"), ui::ControlStateNormal);
  _commentRightBtn->setAccessibilityIdentifier("news_comment");
  _commentRightBtn->sizeToFit();
  // The disc's radius comes from the width, so it is drawn after sizeToFit has settled the frame.
  articleIconDisc(*_commentRightBtn);
  _commentRightBtn->addTarget(this, &NewsContentController::touchCommentBtn, ui::ControlEventTouchUpInside);
  // Comments stay closed until the reply allows them: onContent shows and enables this button when
  // allow_comment is true.
  _commentRightBtn->setHidden(true);
  _commentRightBtn->setEnabled(false);
  navigationItem().setRightBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(_commentRightBtn)});
  // This first pass gives the header its starting height, which refreshView later adds to.
  layoutSections();
}

// Sets the white bar on each appearance, because viewWillDisappear resets it each time. The
// navigation controller's delegate is also taken again here, since another screen may have claimed
// it meanwhile.
void NewsContentController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
  auto* nav = navigationController();
  if (auto* pz = dynamic_cast<PzNavigationController*>(nav))
    pz->setPzDelegate(std::static_pointer_cast<PzNavigationControllerDelegate>(sharedAs<NewsContentController>()));
  if (nav) {
    const auto& stack = nav->viewControllers();
    // The top of the stack is this screen, so size - 3 is the one two below it. When that is an
    // article too, the reader has gone from article to article, and a close button that returns to
    // the root joins the back button. More than three screens are required, so the index is never
    // below 1.
    if (stack.size() > 3 && dynamic_cast<NewsContentController*>(stack[stack.size() - 3].get())) {
      auto close = std::make_shared<ui::Button>(ui::Rect(0, 0, 60, 44));
      close->setImage(ui::Image::named("web_close"), ui::ControlStateNormal);
      close->setImage(ui::Image::named("web_close"), ui::ControlStateHighlighted);
      close->setAccessibilityIdentifier("web_close");
      close->setTitleColor(ui::Color::rgb255(84, 84, 84), ui::ControlStateNormal);
      close->sizeToFit();
      close->addTarget(this, &NewsContentController::backRoot, ui::ControlEventTouchUpInside);
      navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10),
                                              ui::BarButtonItem::withCustomView(backBtn()),
                                              ui::BarButtonItem::withCustomView(close)});
    }
  }
  ++_viewWillAppearCount;
  // System 7 lost the related list on the way back; those devices ask again.
  const auto& version = device::Device::current().systemVersion();
  // The first appearance is left out, because webViewDidFinishLoad asks for the related list
  // itself.
  if (foundation::integerValue(version) <= 7 && _viewWillAppearCount > 1) loadrelationNewsView();
}

void NewsContentController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

// Stacks the sections from the top down, using the constraint fields as their heights, and sets
// the scroll range to the end of the last visible one. It can be called any number of times;
// whoever changes a height field must call it for the change to show.
void NewsContentController::layoutSections() {
  if (!scrollView) return;
  const double w = articleScreenWidth();
  if (topView) {
    if (newsTitle)
      newsTitle->setFrame(
          ui::Rect(10, kArticleTitleTop, w - 20,
                   newsTitleHeightConstraint > 0 ? newsTitleHeightConstraint : kArticleTitleDesignHeight));
    if (copyform && newsTitle)
      copyform->setFrame(ui::Rect(10, newsTitle->frame().maxY() + 5, w - 20, kArticleSourceHeight));
    // The first pass takes over the height the header was built with. Later passes keep the field,
    // which by then may include the description, audio and cover.
    if (topViewHeightConstraint <= 0) topViewHeightConstraint = topView->frame().height();
    topView->setFrame(ui::Rect(0, 0, w, topViewHeightConstraint));
  }
  double y = topView ? topView->frame().maxY() : 0;
  // A hidden section still gets its frame but does not move y, so the next one takes its place.
  // With y at 75 and a hidden row of 40, the following section also starts at 75.
  auto place = [&](ui::View* view, double height) {
    if (!view) return;
    view->setFrame(ui::Rect(0, y, w, height));
    if (!view->isHidden()) y += height;
  };
  place(webView.get(), webViewHeightConstraint);
  place(shareView.get(), kArticleShareRowHeight);
  place(voteView.get(), voteViewHeightConstraint);
  place(likeView.get(), likeViewHeightConstraint);
  place(relationBaseNewsView.get(), relationBaseNewsViewHeightConstraint);
  place(advertBaseView.get(), advertBaseViewHeightConstraint);
  place(commentBaseView.get(), commentBaseViewHeightConstraint);
  // The content ends where the last visible section does, so a section left out here could not be
  // scrolled to.
  scrollView->setContentSize({w, y});
}

// Asks for the article together with its recent comments and relation data. Both outcomes return
// to the screen through a weak reference, so leaving before the answer is harmless to the request.
void NewsContentController::loadContent() {
  const Json params = {{"_ck", "*"},       {"catid", catid_},
                       {"id", contentid_}, {"comment_recent", "1"},
                       {"relation", "1"},  {"uuid", device::Device::current().vendorIdentifier()}};
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  MobService::sharedInstance().modelRequestWithInfo(
      params, kShowAction, "POST", modelClass<ContentModel>(),
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onContent(reply);
      },
      [weak](const std::string& error) {
        if (auto self = weak.lock()) self->onContentFailed(error);
      });
}

// The flag is set before the request, because onContent reads it to decide whether header and body
// are built.
void NewsContentController::reloadData() {
  _isReloadData = true;
  loadContent();
}

// Covers refusals as well as transport errors, since onContent sends its own failures here. Which
// of the two displays is used depends on whether the loading view is still up.
void NewsContentController::onContentFailed(const std::string& sentence) {
  // A refresh over an article on show keeps it; the HUD says why.
  if (!loadingBGView()) return showErrorHUD(sentence);
  showLoadFailure(sentence, loadingBGView()->frame());
}

// A reply counts as an article only with code 0 and a readable item; anything else leaves the
// current article in place. The item must be stored before the steps below, because refreshView
// and addStatistics read it from the field.
void NewsContentController::onContent(const ResponseModel& reply) {
  if (reply.code() != 0) return onContentFailed(reply.refusalText());
  auto item = reply.model<ContentModel>();
  if (!item) {
    foundation::log::error("article reply without an item: " + catid_ + "-" + contentid_);
    return onContentFailed(reply.refusalText());
  }
  _contentEntity = item;
  showFavourite(FavouriteService::isFavourite(*item));
  // A reload replaces the stored item and the favourite mark but does not build the header again.
  // refreshView adds to the header's height, so a second run would make it grow twice.
  if (!_isReloadData) {
    if (_commentRightBtn && foundation::boolValue(item->allow_comment.value_or(""))) {
      _commentRightBtn->setHidden(false);
      _commentRightBtn->setEnabled(true);
    }
    if (isTopic_) {
      if (topicABtn) topicABtn->setTitle("A (" + std::to_string(item->zheng_per) + "%)", ui::ControlStateNormal);
      if (topicBBtn) topicBBtn->setTitle("B (" + std::to_string(item->fan_per) + "%)", ui::ControlStateNormal);
    }
    const std::string page =
        assemblePage(videoBlock(item->thumb.value_or(""), item->videourl.value_or("")), item->content.value_or(""));
    // The header is laid out and the loading cover removed before the body is handed over, so the
    // reader sees the title while the web view is still loading.
    refreshView();
    const std::string rewritten = getimageNameAndContentStr(page);
    // Never a file page: the body's script comes from the station's text.
    if (webView) webView->loadHTMLStringServingFolder(rewritten, NetService::getFilePath(""));
  }
  addStatistics();
}

// Both lists take the same addresses in page order, but then differ: _needDownImages shrinks as
// downloads end, while _imageUrls stays whole for the picture viewer and the page's script.
std::string NewsContentController::getimageNameAndContentStr(const std::string& page) {
  ImagePass pass = imagePass(page, articleScreenWidth());
  for (const auto& address : pass.addresses) {
    _needDownImages.push_back(address);
    _imageUrls.push_back(address);
  }
  // The move is written out because a member of a local object is not moved on return by itself.
  return std::move(pass.page);
}

// Fills the header from the top down: title and source, then description, audio and cover. Each
// optional part is placed at the current topViewHeightConstraint and then adds its own height, so
// their order here is their order on screen.
void NewsContentController::refreshView() {
  if (!_contentEntity) return;
  const ContentModel& item = *_contentEntity;
  const double w = articleScreenWidth();
  if (newsTitle) newsTitle->setText(item.title.value_or(""));
  // The later of the two times is shown, so an article without an update, where updatetime is 0,
  // falls back to its input time.
  const int64_t time = item.updatetime > item.inputtime ? item.updatetime : item.inputtime;
  const std::string from = item.copyfrom.value_or("");
  if (copyform) copyform->setText(DateTool::formatNewsDate(time) + "  " + (from.empty() ? "" : "来源：" + from));
  if (newsTitle) {
    const double current = newsTitle->frame().height();
    const double needed =
        ViewTool::heightNSString(item.title.value_or(""), static_cast<float>(w - 20), newsTitle->font());
    // The title only ever grows, and the header grows by the same amount. With a frame of 30 and a
    // need of 48, the title becomes 63 and the header goes from 75 to 108; the source line, 5
    // below the title, then keeps its 10 points of room underneath.
    if (needed > current) {
      newsTitleHeightConstraint = needed + 15;
      topViewHeightConstraint += newsTitleHeightConstraint - current;
    }
  }
  layoutSections();
  const std::string description = item.description.value_or("");
  if (!description.empty() && descView && desTExtView) {
    desTExtView->setText(description);
    // The same call styles the text view and returns the height its text needs at this width. The
    // block gets 5 points more, which separate it from the next part.
    const double t = ViewTool::heightNSString(description, desTExtView.get(), 5, ui::Font::systemFont(18),
                                              ui::Color::rgb255(111, 111, 111), static_cast<float>(w - 20));
    desTextViewlHeightConstraint = t;
    desTExtView->setFrame(ui::Rect(10, 0, w - 20, t));
    descView->setFrame(ui::Rect(0, topViewHeightConstraint, w, t + 5));
    topView->addSubview(descView);
    topViewHeightConstraint += t + 5;
  }
  const std::string audio = item.audiourl.value_or("");
  if (!audio.empty()) {
    _audioPlyerView = AudioPlayerView::loadFromNib();
    if (_audioPlyerView) {
      _audioPlyerView->setURL(audio);
      // The player keeps the height of its interface file; only its width is fitted to the screen.
      const double h = _audioPlyerView->frame().height();
      _audioPlyerView->setFrame(ui::Rect(0, topViewHeightConstraint, w, h));
      topView->addSubview(_audioPlyerView);
      topViewHeightConstraint += h;
    }
  }
  if (!item.pictureurls.empty() && imagesView && coverImageView) {
    const double h = imagesView->frame().height();
    // The block keeps its built height and moves below whatever came before it. Only the first
    // picture is shown; a tap opens the full set through touchImages.
    imagesView->setFrame(ui::Rect(0, topViewHeightConstraint, w, h));
    coverImageView->setFrame(ui::Rect(10, 0, w - 20, h));
    coverImageView->setType(2);
    const auto& first = item.pictureurls.front();
    // A null first entry gives an empty address, so the cover is asked for with nothing but its
    // placeholder.
    coverImageView->setImageUrl(first ? first->url.value_or("") : std::string(),
                                EditionImages::getCurrentBundleImage("news_bj_2"));
    coverImageView->setBackgroundColor(ui::Color::clear());
    topView->addSubview(imagesView);
    topViewHeightConstraint += h;
  }
  // A second pass is needed because the description, audio and cover have raised the header's
  // height since the first. The cover comes off only afterwards, so the half-built header is not
  // seen.
  layoutSections();
  dismissLoadingView();
}

// The first load adds the lower sections and starts the downloads. Later loads of the same body
// must not add them again, so bodyFinished_ separates the two cases.
void NewsContentController::webViewDidFinishLoad(ui::WebView&) {
  if (bodyFinished_) {
    // The body again after a reload: its sections are there already; its pictures come back.
    commandJS();
    // Works on a copy, because addImage2Webview appends each entry to shownImages_ again. Without
    // the copy and the clear, the loop would run over a list that grows under it.
    const std::vector<Json> shown = shownImages_;
    shownImages_.clear();
    for (const Json& info : shown) addImage2Webview(info);
    measureLater();
    return;
  }
  bodyFinished_ = true;
  // The script sets up the page's pictures before the first measurement and before any download
  // can replace a placeholder.
  commandJS();
  handWebViewScrollViewContentSize();
  creatVoteView();
  loadrelationNewsView();
  addAdvert();
  addCommentListView();
  downImages();
}

// Tells the page the width to fit its pictures to and which placeholder to show. A body without
// pictures needs no script.
void NewsContentController::commandJS() {
  if (_imageUrls.empty() || !webView) return;
  webView->evaluateJavaScript(setAllImagesWidthScript(articleScreenWidth(), placeHolderPath_, _imageUrls));
}

// Waits a moment before measuring, so the engine has time to lay out what the scripts have just
// changed.
void NewsContentController::measureLater() {
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  foundation::RunLoop::main().performAfter(kMeasureDelay, [weak] {
    if (auto self = weak.lock()) self->handWebViewScrollViewContentSize();
  });
}

// Starts a download for each picture of the body and measures once, after the last has ended. The
// two early returns still schedule that measurement, as no download would trigger it.
void NewsContentController::downImages() {
  auto& defaults = foundation::UserDefaults::standard();
  if (defaults.integerForKey(NetStatusMonitor::kNetStatusKey) == 1 &&
      defaults.boolForKey(kArticleNoPicturesOnMobileDataKey)) {
    measureLater();
    return;
  }
  if (_needDownImages.empty()) {
    measureLater();
    return;
  }
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  // The loop runs over a copy, because a completion erases from _needDownImages and may run before
  // downloadImg returns; erasing from the list being walked would break the loop.
  const std::vector<std::string> pending = _needDownImages;
  for (const auto& address : pending) {
    MobService::sharedInstance().downloadImg(
        address, [weak](const std::string& file, const std::string& name, const std::optional<std::string>& path) {
          auto self = weak.lock();
          if (!self) return;
          auto image = path ? ui::Image::withContentsOfFile(*path) : nullptr;
          if (image && !image->isEmpty()) {
            self->addImage2Webview(
                {{"fileName", file}, {"name", name}, {"width", image->size().width}, {"height", image->size().height}});
          }
          // A picture that could not be had has ended too: its placeholder stays.
          auto& waiting = self->_needDownImages;
          // The completion reports a file name, not the address, so each waiting address is turned
          // into its file name to find the entry. Only one entry goes per completion, so two
          // addresses with the same file name need two.
          auto it = std::find_if(waiting.begin(), waiting.end(),
                                 [&](const std::string& a) { return self->fileName(a) == file; });
          if (it == waiting.end()) return;
          waiting.erase(it);
          if (waiting.empty()) self->measureLater();
        });
  }
}

// Must give the same name downloadImg reports, or finished pictures would stay in the waiting list
// and the final measurement would not come.
std::string NewsContentController::fileName(const std::string& address) const {
  return MobService::sharedInstance().pictureAddress(address).fileName;
}

// Swaps a placeholder for the downloaded picture. The entry is remembered first, so that
// webViewDidFinishLoad can show it again after the body reloads.
void NewsContentController::addImage2Webview(const Json& info) {
  if (!webView) return;
  shownImages_.push_back(info);
  const std::string file = foundation::jsonString(info, "fileName");
  const double width = info.value("width", 0.0), height = info.value("height", 0.0);
  webView->evaluateJavaScript(displayImageScript(ui::WebView::servedAddress(file), foundation::jsonString(info, "name"),
                                                 articleScreenWidth(), width, height, placeHolderPath_));
}

// Used for the planned measurements of a load, which are counted and also reveal the share row.
// Changes the engine reports by itself go straight to fitBodyToContent.
void NewsContentController::handWebViewScrollViewContentSize() {
  ++measureCount_;
  if (shareView) shareView->setHidden(false);
  fitBodyToContent();
}

void NewsContentController::webViewDidChangeContentHeight(ui::WebView&, double) {
  // The engine lays the body out again whenever a picture, a font or the page's script changes it,
  // and says so with its next frame, however long after the load: the body and the sections under
  // it follow each time, not only at the measurements of the load.
  fitBodyToContent();
}

// Copies the engine's content height into the web view's constraint and stacks the sections again,
// even when there is no new height to copy.
void NewsContentController::fitBodyToContent() {
  // A body the engine has not measured yet keeps its height: at none, it would never be drawn, and
  // so never measured.
  if (webView && webView->scrollView().contentSize().height > 0)
    webViewHeightConstraint = webView->scrollView().contentSize().height;
  layoutSections();
}

// Decides for each request of the body. Returning true lets the web view load it; false keeps the
// article in place, either because nothing should happen or because another screen has been opened
// instead.
bool NewsContentController::webViewShouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& request,
                                                              ui::WebViewNavigationType type) {
  // The body is the screen's own page, read from text under the address that serves the picture
  // cache: that address (the page itself, loaded, reloaded or returned to) is the one it shows.
  if (request.url == ui::WebView::servedBase()) return true;
  const bool tapped = type == ui::WebViewNavigationType::LinkClicked;
  if (tapped) {
    std::string path = request.url;
    // The engine may resolve the page's own picture link against the served base, so that prefix
    // is cut off. What remains, such as "imgClick|...|address", is split at the bars: the first
    // part is the command and the last the picture's address.
    if (path.rfind(ui::WebView::servedBase(), 0) == 0) path = path.substr(ui::WebView::servedBase().size());
    const auto parts = foundation::split(path, "|");
    if (!parts.empty() && parts.front() == "imgClick") {
      const std::string last = parts.back();
      // A picture still coming opens nothing yet; the page stays as it is.
      if (std::find(_needDownImages.begin(), _needDownImages.end(), last) != _needDownImages.end()) return false;
      // Made from its interface file by its own constructor.
      auto viewer = std::make_shared<ImageZoomViewController>();
      // The viewer gets all pictures of the body, not just the tapped one, so the reader can page
      // through them from there.
      std::vector<ImageZoomViewController::Element> images(_imageUrls.begin(), _imageUrls.end());
      viewer->setImages(std::move(images));
      auto at = std::find(_imageUrls.begin(), _imageUrls.end(), last);
      // An address that is not in the list opens the viewer at the first picture.
      viewer->setIndex(at == _imageUrls.end() ? 0 : at - _imageUrls.begin());
      if (auto* nav = navigationController()) nav->pushViewController(viewer, true);
      return false;
    }
  }
  // Only web addresses open (a telephone dials, and the body stays); a local file, a script or a
  // data address opens nothing.
  if (!LinkGate::allowsWebPage(request.url, tapped || type == ui::WebViewNavigationType::FormSubmitted)) return false;
  // What the page's own script or frames load stays in the body.
  if (!tapped) return true;
  // The sound stops only when a link really leads away; requests let through or refused above
  // leave it playing.
  pauseAudio();
  auto web = screenFromInterfaceFile<WebController>();
  if (web) {
    // The address goes through the dispatcher's authUrl before the web screen gets it, so open
    // links this way instead of passing request.url directly.
    web->setUrl(JumpDispatcher::shared().authUrl(request.url));
    if (auto* nav = navigationController()) nav->pushViewController(web, true);
  }
  return false;
}

// Asks isPlaying first, so a player that is already stopped is left alone, and an article without
// audio needs no check by the caller.
void NewsContentController::pauseAudio() {
  if (_audioPlyerView && _audioPlyerView->isPlaying()) _audioPlyerView->pause();
}

// Reports the view of this article. One with a video address is left out altogether.
void NewsContentController::addStatistics() {
  if (!_contentEntity) return;
  const ContentModel& e = *_contentEntity;
  if (!e.videourl.value_or("").empty()) return;
  // Audio goes before pictures: an article with both counts as 2, one with only pictures as 3, and
  // one with neither as 0.
  const int32_t type = !e.audiourl.value_or("").empty() ? 2 : !e.pictureurls.empty() ? 3 : 0;
  const std::string fullPath = e.full_path.value_or("");
  const std::string title = e.title.value_or("");
  const int64_t now = articleNowSeconds();
  StatisticsService::sharedInstance().actionContentView(
      "NewsContentController", fullPath + "_" + title, now, Json(e.id.value_or("")), Json(title), Json(catid_),
      Json(std::to_string(e.contenttype)), Json(e.switch_type.value_or("")), isFromPush_, now, isTop_,
      Json(ViewTool::parentPath(fullPath)), Json(fullPath), isGuess_, isRelation_, type);
}

// ---- Actions ---------------------------------------------------------------------------------

void NewsContentController::touchImages(ui::Control*) {
  // The photo screen gets only the ids and the push mark, not the pictures already loaded here.
  auto photos = screenFromInterfaceFile<PhotoViewController>();
  if (!photos) return;
  photos->setCatid(catid_);
  photos->setContentid(contentid_);
  photos->setIsFromPush(isFromPush_);
  if (auto* nav = navigationController()) nav->pushViewController(photos, true);
}

// ---- Lower sections ----------------------------------------------------------------------------

void NewsContentController::loadrelationNewsView() {
  // Only a failed request shows a message; a reply that refuses is dropped silently in onRelation,
  // since the article can be read without its related news.
  const Json params = {{"_ck", "*"}, {"catid", catid_}, {"id", contentid_}};
  std::weak_ptr<NewsContentController> weak = sharedAs<NewsContentController>();
  MobService::sharedInstance().requestWithInfo(
      params, kRelationAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onRelation(reply);
      },
      [weak](const std::string& error) {
        if (weak.lock()) AlertTool::showMessage(error);
      });
}

void NewsContentController::onRelation(const ResponseModel& reply) {
  if (reply.code() != 0) return;
  auto rows = pageReplyRows<ContentModel>(reply);
  // An empty or unreadable list leaves the section as it was, so a list already on show survives a
  // poor second answer.
  if (!rows || rows->empty() || !relationBaseNewsView) return;
  auto items = std::move(*rows);
  // The request can go out more than once, so the earlier block is taken down before the new one
  // is added.
  if (_relationNewsView) _relationNewsView->removeFromSuperview();
  _relationNewsView = RelationNewsView::loadFromNib();
  if (!_relationNewsView) return;
  relationBaseNewsView->addSubview(_relationNewsView);
  const double w = articleScreenWidth();
  // The height is worked out from the rows before they are moved into the view below; after that
  // move, items must not be read.
  const int32_t height = RelationNewsView::blockHeight(items, w);
  _relationNewsView->setFrame(ui::Rect(0, 0, w, height));
  relationBaseNewsViewHeightConstraint = height;
  _relationNewsView->setRelationNews(std::move(items));
  layoutSections();
}

// Builds the banner only when the article carries a non-empty advert object; otherwise the section
// keeps no height. An earlier banner is removed first.
void NewsContentController::addAdvert() {
  if (!_contentEntity || !advertBaseView) return;
  const Json& ad = _contentEntity->ad_;
  if (!ad.is_object() || ad.empty()) return;
  const double w = articleScreenWidth();
  const int32_t b = static_cast<int32_t>(w - 16);
  // The banner is 8 points in from each side and 3.6 times as wide as high, cut to whole points.
  // At 320 points that is 304 by 84, and the section is 84 + 26 = 110 high: 18 above the banner
  // and 8 below.
  const int32_t c = static_cast<int32_t>(b / 3.6);
  if (_advertView) _advertView->removeFromSuperview();
  _advertView = std::make_shared<ui::View>(ui::Rect(0, 0, w, c + 26));
  _advertView->setClipsToBounds(true);
  advertBaseView->addSubview(_advertView);
  advertBaseViewHeightConstraint = c + 26;
  auto band = std::make_shared<ui::View>(ui::Rect(0, 0, w, 10));
  band->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
  // Two hairlines mark the edges of the 10-point grey band; the second starts at 9.5, so it ends
  // exactly at the band's bottom.
  for (double y : {0.0, 9.5}) {
    auto line = std::make_shared<ui::View>(ui::Rect(0, y, w, 0.5));
    line->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    band->addSubview(line);
  }
  _advertView->addSubview(band);
  auto banner = AutoZoomImageView::initWithFrame(ui::Rect(8, 18, b, c));
  banner->layer().cornerRadius = 2;
  banner->setClipsToBounds(true);
  banner->setType(2);
  auto placeholder = EditionImages::getCurrentBundleImage("news_bj_4");
  banner->setImageUrl(foundation::jsonString(ad, "thumb"), placeholder);
  _advertView->addSubview(banner);
  // The clear button is added last, over the banner and the band, so a tap anywhere in the section
  // opens the advert.
  auto tap = std::make_shared<ui::Button>(ui::Rect(0, 0, w, c + 26));
  tap->setBackgroundColor(ui::Color::clear());
  tap->addTarget(this, &NewsContentController::onDidTouchAdvert, ui::ControlEventTouchUpInside);
  _advertView->addSubview(tap);
  layoutSections();
}

void NewsContentController::onDidTouchAdvert(ui::Control*) {
  if (!_contentEntity) return;
  // The advert's JSON is read as a content item, so the dispatcher can open it by the same route
  // as other content.
  auto target = BaseModel::make<ContentModel>(_contentEntity->ad_);
  JumpDispatcher::shared().direct(target, navigationController());
}

// ---- Leaving -----------------------------------------------------------------------------------

void NewsContentController::backBtnPre(ui::Control* sender) {
  // The player and the HUD are dealt with before the base class handles the press, while this
  // screen is still the one on show.
  if (_audioPlyerView) _audioPlyerView->pause();
  AlertTool::dismissHUD();
  BaseViewController::backBtnPre(sender);
}

// Leaves all stacked articles at once, where the back button goes through backBtnPre. The HUD and
// the bar's look are reset before the pop starts.
void NewsContentController::backRoot(ui::Control*) {
  AlertTool::dismissHUD();
  resetNag();
  if (auto* nav = navigationController()) nav->popToRootViewController(true);
}

// The back swipe does not go through the back button, so the sound has to be paused here as well.
void NewsContentController::onDidPanBack() {
  if (_audioPlyerView) _audioPlyerView->pause();
}

// The builder is registered under the same kInterfaceFile name the constructor passes to the base
// class. The two must match for the screen to find its views.
TVAPP_INTERFACE_REGISTRATIONS(NewsContentController) {
  registerScreen<NewsContentController>();
  ui::Nib::registerBuilder(NewsContentController::kInterfaceFile, buildNewsContentController);
}
