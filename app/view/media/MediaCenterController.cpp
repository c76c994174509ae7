/*
 * Builds a page whose top bar switches one content area between a live view and an on-demand view.
 * The builder fills the page's widgets and wires the buttons; viewDidLoad() sets the starting side
 * and calls changeContent(), which the two touch handlers call again after flipping isShowLive_.
 * Each content view is made when its side is first chosen and later only brought to the front. The
 * live view gets its load() from viewWillAppear(), the on-demand view from changeContent().
 * Choosing live also shows a notice, and placeContent() makes room for it until it is dismissed.
 */
#include "view/media/MediaCenterController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "service/StatisticsService.h"
#include "view/common/NoticeView.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/UserAvatar.h"
#include "view/media/MediaLiveView.h"
#include "view/media/MediaVideotapeView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <utility>

namespace {

const ui::Color kRed = ui::Color::rgb255(226, 73, 69);
constexpr double kTopBarHeight = 64;

// The interface file: a red top bar (under the status bar) with the avatar at the left and the
// live/on-demand switch in the middle, and the content area below it.
ui::Nib::Objects buildMediaCenter(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto bar = std::make_shared<ui::View>(ui::Rect(0, 0, screen.width(), kTopBarHeight));
  bar->setBackgroundColor(kRed);
  bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  auto avatar = std::make_shared<ui::Button>(ui::Rect(12, 27, 30, 30));
  // Centred from the current screen width: at 320 wide the switch starts at (320 - 160) / 2 = 80.
  // The two 80-wide buttons fill its 160 exactly.
  auto change = std::make_shared<ui::View>(ui::Rect((screen.width() - 160) / 2, 28, 160, 28));
  auto live = std::make_shared<ui::Button>(ui::Rect(0, 0, 80, 28));
  live->setTitle("直播", ui::ControlStateNormal);
  live->titleLabel().setFont(ui::Font::systemFont(14));
  auto vod = std::make_shared<ui::Button>(ui::Rect(80, 0, 80, 28));
  vod->setTitle("点播", ui::ControlStateNormal);
  vod->titleLabel().setFont(ui::Font::systemFont(14));
  change->addSubview(live);
  change->addSubview(vod);
  bar->addSubview(avatar);
  bar->addSubview(change);
  auto content =
      std::make_shared<ui::View>(ui::Rect(0, kTopBarHeight, screen.width(), screen.height() - kTopBarHeight));
  content->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  content->setClipsToBounds(true);
  root->addSubview(content);
  // Added after the content, so the bar is drawn on top wherever the two overlap.
  root->addSubview(bar);
  // Any other owner still gets the view tree back, but no fields are filled and no button is
  // wired.
  if (auto* page = dynamic_cast<MediaCenterController*>(owner)) {
    page->avatarBtn = avatar;
    page->liveBtn = live;
    page->videotapeBtn = vod;
    page->topChangeView = change;
    page->contentView = content;
    avatar->addTarget(page, &MediaCenterController::onDidiTouchAvatar, ui::ControlEventTouchUpInside);
    live->addTarget(page, &MediaCenterController::touchLive, ui::ControlEventTouchUpInside);
    vod->addTarget(page, &MediaCenterController::touchVideotape, ui::ControlEventTouchUpInside);
  }
  return {root};
}

// A content view fills the content area and follows its size.
void pinToEdges(ui::View& child, ui::View& parent) {
  // Takes bounds, not frame: the child is placed in the parent's own coordinates, so the parent's
  // offset below the bar must not be added a second time.
  child.setFrame(parent.bounds());
  child.setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
}

}  // namespace

// Drops the observers registered under this pointer, so that no notification calls into a
// destroyed page.
MediaCenterController::~MediaCenterController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void MediaCenterController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  isShowLive_ = true;
  if (topChangeView) {
    // Half of the switch's height of 28, which gives it fully round ends. Clipping, set below,
    // keeps the buttons' square corners inside that outline.
    topChangeView->layer().cornerRadius = 14;
    topChangeView->layer().borderWidth = 1;
    topChangeView->layer().borderColor = ui::Color::white();
    topChangeView->setClipsToBounds(true);
  }
  styleSwitch();
  // Has to be loaded before changeContent() below, which shows the notice straight away because
  // the page starts on the live side.
  noticeView_ = NoticeView::loadFromNib();
  observePushedOffForAvatar(*this, &MediaCenterController::refreshAvatar);
  refreshAvatar();
  changeContent();
}

void MediaCenterController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  refreshAvatar();
  // This is where the live list is loaded, on the first appearance as well as on each return,
  // since changeContent() only creates the view and gives it its category. It runs whichever side
  // is chosen.
  if (liveView_) liveView_->load();
}

void MediaCenterController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // Undoes the hiding done in viewWillAppear(), as the navigation bar is shared with the other
  // pages of the stack.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
}

void MediaCenterController::refreshAvatar() {
  if (avatarBtn) showUserAvatar(*avatarBtn, ui::Color::white());
}

void MediaCenterController::onDidiTouchAvatar() { pushUserCenter(navigationController()); }

// Paints both halves from isShowLive_, so the flag must be set first. The chosen half is white
// with a red title, the other red with a white one.
void MediaCenterController::styleSwitch() {
  auto style = [](ui::Button* button, bool chosen) {
    if (!button) return;
    button->setBackgroundColor(chosen ? ui::Color::white() : kRed);
    button->setTitleColor(chosen ? kRed : ui::Color::white(), ui::ControlStateNormal);
  };
  style(liveBtn.get(), isShowLive_);
  style(videotapeBtn.get(), !isShowLive_);
}

void MediaCenterController::touchLive() {
  // A tap on the side already chosen ends here, so it neither brings the notice up again nor
  // counts as another click in the statistics.
  if (isShowLive_) return;
  isShowLive_ = true;
  styleSwitch();
  changeContent();
}

void MediaCenterController::touchVideotape() {
  if (!isShowLive_) return;
  isShowLive_ = false;
  styleSwitch();
  changeContent();
}

// Sets the content area's top edge to the bar's height plus the given room; 0 puts it back
// directly under the bar. The content views follow through their autoresizing masks.
void MediaCenterController::placeContent(double noticeRoom) {
  if (!contentView || !isViewLoaded()) return;
  const ui::Rect bounds = view()->bounds();
  const double top = kTopBarHeight + noticeRoom;
  // The height stops at 0, so a view shorter than the bar and notice together never yields a
  // negative size.
  contentView->setFrame(ui::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
}

// Brings the side named by isShowLive_ to the front, making its view if there is none yet. Both
// views stay in the content area once made, so switching back does not rebuild them. If an
// interface fails to load, the pointer stays null and the next switch to that side tries again.
void MediaCenterController::changeContent() {
  if (!contentView) return;
  if (isShowLive_) {
    if (liveView_) {
      contentView->bringSubviewToFront(liveView_.get());
    } else if ((liveView_ = ui::Nib::loadFirst<MediaLiveView>(MediaLiveView::kInterfaceFile))) {
      contentView->addSubview(liveView_);
      pinToEdges(*liveView_, *contentView);
      // Handed over only here, when the view is made; a category set on the page later does not
      // reach it.
      liveView_->setCatid(live_catid_);
    }
    if (!isShowNotice_ && noticeView_) {
      noticeView_->show(kDelayNotice, kNoticeTop, kNoticeSeconds);
      // The list moves down under the notice for its seconds rather than lying beneath it: the
      // "电视直播" header and the rows stay in sight and within reach.
      const double room = noticeView_->frame().height() + 2 * (kNoticeTop - kTopBarHeight);
      // Leaves the same gap above and below the notice. With a height of 40 the room is 40 + 2 *
      // (74 - 64) = 60, so the content starts at 124: the notice ends at 74 + 40 = 114, and 10
      // remain under it.
      placeContent(room);
      // The page owns the notice and the notice keeps this callback; a strong pointer here would
      // close a cycle and neither would be freed.
      std::weak_ptr<MediaCenterController> weak = sharedAs<MediaCenterController>();
      noticeView_->onDismiss = [weak] {
        if (auto self = weak.lock()) self->placeContent(0);
      };
      view()->addSubview(noticeView_);
    }
  } else {
    // The notice goes with the live side. This branch does not move the content area back up
    // itself; that is left to the onDismiss callback set when the notice was shown.
    if (noticeView_) noticeView_->tap();
    if (videotapeView_) {
      contentView->bringSubviewToFront(videotapeView_.get());
    } else if ((videotapeView_ = ui::Nib::loadFirst<MediaVideotapeView>(MediaVideotapeView::kInterfaceFile))) {
      contentView->addSubview(videotapeView_);
      pinToEdges(*videotapeView_, *contentView);
      // All three categories are set before load(), which is called only once from here, when the
      // view is made.
      videotapeView_->setCatId(vod_catlist_catid_);
      videotapeView_->setBannerId(vod_banner_catid_);
      videotapeView_->setVodMoreCatid(vodMoreCatid_);
      videotapeView_->load();
    }
  }
  // Reached from viewDidLoad() too, so opening the page is reported as a click on the live side
  // before anyone has touched the switch.
  const char* label = isShowLive_ ? "直播" : "点播";
  StatisticsService::sharedInstance().actionNavClick("MediaCenterController", label,
                                                     static_cast<int64_t>(foundation::now()), label);
}

TVAPP_INTERFACE_REGISTRATIONS(MediaCenterController) {
  // The name must be the one the constructor passes to its base class, as it ties the page to this
  // builder.
  ui::Nib::registerBuilder(MediaCenterController::kInterfaceFile, buildMediaCenter);
  // No menu entry, jump or push opens the media centre: the shell's `open` does, with the four
  // categories as texts (or whole numbers).
  registerScreen<MediaCenterController>();
  OpenableScreens::add(MediaCenterController::kInterfaceFile,
                       R"({"live_catid":"30","vod_catlist_catid":"40","vod_banner_catid":"60","vodMoreCatid":"61"})",
                       [](const Json& inputs, std::string& problem) -> ui::ViewControllerRef {
                         // The page is only constructed here; its view is not yet loaded, so the
                         // setters below run before changeContent() reads the categories.
                         auto page = std::make_shared<MediaCenterController>();
                         using Setter = void (MediaCenterController::*)(const std::string&);
                         // Maps each accepted input name to its setter. A new input needs a line
                         // here and one in the sample text above.
                         const std::pair<const char*, Setter> setters[] = {
                             {"live_catid", &MediaCenterController::setLive_catid},
                             {"vod_catlist_catid", &MediaCenterController::setVod_catlist_catid},
                             {"vod_banner_catid", &MediaCenterController::setVod_banner_catid},
                             {"vodMoreCatid", &MediaCenterController::setVodMoreCatid}};
                         // Inputs left out keep their empty category. One bad input refuses the
                         // whole request: the half-filled page is dropped and the reason goes into
                         // problem. For example, {"catid":"30"} matches no name and gives:
                         // MediaCenterController takes no input "catid".
                         for (const auto& [key, value] : inputs.items()) {
                           Setter setter = nullptr;
                           for (const auto& [name, s] : setters)
                             if (key == name) setter = s;
                           std::string text;
                           if (!setter) {
                             problem = "MediaCenterController takes no input \"" + key + "\"";
                             return nullptr;
                           }
                           if (!OpenableScreens::textInput(value, text)) {
                             problem = "the input \"" + key + "\" must be a text or a whole number";
                             return nullptr;
                           }
                           ((*page).*setter)(text);
                         }
                         return page;
                       });
}
