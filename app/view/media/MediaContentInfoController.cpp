/*
 * Builds the details tab of a video page and keeps it in step with one item. The page holds its
 * views weakly, so the accessors return null until the view exists. loadInfoWithContent stores the
 * item, fills in the texts and computes three heights; layoutParts turns those heights into
 * frames, and favStatus redraws the favourite button from the item. A tap on that button goes
 * through fav, sign-in and handFav back to favStatus, where the full-screen player's notification
 * ends too. Sharing sends a report first and then shows a sheet, waiting for its picture if there
 * is one.
 */
#include "view/media/MediaContentInfoController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/FavouriteService.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AlertTool.h"
#include "view/common/DateTool.h"
#include "view/common/FavouriteAnswer.h"
#include "view/common/LoginSuccessTarget.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ShareModalView.h"
#include "view/common/ShareService.h"
#include "view/common/ViewTool.h"
#include "view/media/VideoFullScreenView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SideMenuContainerViewController.h"

namespace {

// The interface file: a scrolling page with the header (title, time and source, the buttons) and
// the description under it.
ui::Nib::Objects buildMediaContentInfoController(ui::Responder* owner) {
  const double width = ui::Screen::mainBounds().width();
  auto root = std::make_shared<ui::ScrollView>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::white());
  auto top = std::make_shared<ui::View>(ui::Rect(0, 0, width, MediaContentInfoController::kHeaderHeight));
  auto title = std::make_shared<ui::Label>(ui::Rect(10, 8, width - 20, 21));
  title->setFont(ui::Font::boldSystemFont(17));
  title->setTextColor(ui::Color::rgb255(51, 51, 51));
  // Zero means no limit on lines, so a long title wraps; the height measured in
  // loadInfoWithContent relies on this.
  title->setNumberOfLines(0);
  auto copyform = std::make_shared<ui::Label>(ui::Rect(10, 36, width - 150, 20));
  copyform->setFont(ui::Font::systemFont(12));
  copyform->setTextColor(ui::Color::rgb255(143, 143, 143));
  // The strip starts where the time line ends: on a screen 375 wide the line runs from 10 to 235
  // and the strip from 235 to 375. Inside it the buttons take 0 to 65 and 70 to 140.
  auto bottom = std::make_shared<ui::View>(ui::Rect(width - 140, 31, 140, 30));
  auto share = std::make_shared<ui::Button>(ui::Rect(0, 0, 65, 30));
  share->setTitle("分享", ui::ControlStateNormal);
  auto fav = std::make_shared<ui::Button>(ui::Rect(70, 0, 70, 30));
  for (auto& button : {share, fav}) {
    button->titleLabel().setFont(ui::Font::systemFont(13));
    button->setTitleColor(ui::Color::rgb255(110, 110, 110), ui::ControlStateNormal);
  }
  bottom->addSubview(share);
  bottom->addSubview(fav);
  top->addSubview(title);
  top->addSubview(copyform);
  top->addSubview(bottom);
  auto text = std::make_shared<ui::TextView>(ui::Rect(5, MediaContentInfoController::kHeaderHeight, width - 10, 0));
  root->addSubview(top);
  root->addSubview(text);
  if (auto* page = dynamic_cast<MediaContentInfoController*>(owner)) {
    page->setParts(top, title, copyform, text, bottom, share, fav);
    // The handlers hold the page weakly, since a button must not keep alive the page whose view
    // tree it belongs to. The page must already be owned by a shared_ptr here; before that,
    // weak_from_this gives an empty pointer and taps would do nothing.
    std::weak_ptr<ui::Responder> weak = page->weak_from_this();
    share->addTarget(
        page,
        [weak](ui::Control*, const ui::Event*) {
          if (auto self = std::dynamic_pointer_cast<MediaContentInfoController>(weak.lock())) self->share();
        },
        ui::ControlEventTouchUpInside);
    fav->addTarget(
        page,
        [weak](ui::Control*, const ui::Event*) {
          if (auto self = std::dynamic_pointer_cast<MediaContentInfoController>(weak.lock())) self->fav();
        },
        ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

MediaContentInfoController::~MediaContentInfoController() {
  if (favObserver_) foundation::NotificationCenter::defaultCenter().removeObserver(favObserver_);
}

void MediaContentInfoController::setParts(const std::shared_ptr<ui::View>& top, const std::shared_ptr<ui::Label>& title,
                                          const std::shared_ptr<ui::Label>& copyform,
                                          const std::shared_ptr<ui::TextView>& text,
                                          const std::shared_ptr<ui::View>& bottom,
                                          const std::shared_ptr<ui::Button>& share,
                                          const std::shared_ptr<ui::Button>& fav) {
  topView_ = top;
  titLabel_ = title;
  copyform_ = copyform;
  textView_ = text;
  bottomView_ = bottom;
  shareBtn_ = share;
  favBtn_ = fav;
}

void MediaContentInfoController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<ui::Responder> weak = weak_from_this();
  favObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
      VideoFullScreenView::kVideoFullFavNotification,
      [weak](const foundation::Notification&) {
        if (auto self = std::dynamic_pointer_cast<MediaContentInfoController>(weak.lock())) self->favStatus();
      },
      this);
  loadInfoWithContent(contentModel_);
}

// Takes updatetime when it is the greater, else inputtime: with 0 and 1700000000 the second is
// formatted. Without a source the text ends after the two spaces.
std::string MediaContentInfoController::timeAndSource(const ContentModel& content) {
  const int64_t time = content.updatetime > content.inputtime ? content.updatetime : content.inputtime;
  const std::string from = content.copyfrom.value_or("");
  return DateTool::formatNewsDate(time) + "  " + (from.empty() ? std::string() : "来源：" + from);
}

// May run before the view is loaded: the accessors then give null, so just the item is stored, and
// viewDidLoad calls again to draw it. A null item clears contentModel_ and leaves texts and
// heights as they were; share and handFav then return at once.
void MediaContentInfoController::loadInfoWithContent(const std::shared_ptr<ContentModel>& content) {
  contentModel_ = content;
  if (auto* text = textView()) text->setEditable(false);
  if (!content) return;
  const double width = ui::Screen::mainBounds().width();
  const std::string title = content->title.value_or("");
  if (auto* label = titLabel()) {
    label->setText(title);
    const double measured = ViewTool::heightNSString(title, static_cast<float>(width - 20), label->font());
    const double current = label->frame().height();
    topViewHeight_ = kHeaderHeight;
    // A fresh label is 21 high. A title measured at 42 gets 42 + 15 = 57, and the header grows by
    // the difference: 66 + 57 - 21 = 102.
    if (measured > current) {
      titHeight_ = measured + 15;
      topViewHeight_ = kHeaderHeight + (measured + 15) - current;
    } else {
      titHeight_ = current;
    }
  }
  if (auto* line = copyform()) line->setText(timeAndSource(*content));
  if (auto* text = textView()) {
    const std::string description = content->description.value_or("");
    text->setText(description);
    textViewHeight_ = ViewTool::heightNSString(description, text, 5, ui::Font::systemFont(16),
                                               ui::Color::rgb255(110, 110, 110), static_cast<float>(width - 10)) +
                      5;
  }
  layoutParts();
  favStatus();
}

// Applies the stored heights, so it must run after they are computed. It changes heights and y
// positions and keeps x and width as built. For a header of 102 the time line goes to 72, the
// buttons to 67 and the text to 102.
void MediaContentInfoController::layoutParts() {
  auto top = topView_.lock();
  if (!top) return;
  const ui::Rect frame = top->frame();
  top->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), topViewHeight_));
  if (auto* label = titLabel()) {
    const ui::Rect t = label->frame();
    label->setFrame(ui::Rect(t.x(), t.y(), t.width(), titHeight_));
  }
  // The time line and the buttons keep to the bottom of the header.
  if (auto* line = copyform()) {
    const ui::Rect c = line->frame();
    line->setFrame(ui::Rect(c.x(), topViewHeight_ - 30, c.width(), c.height()));
  }
  if (auto bottom = bottomView_.lock()) {
    const ui::Rect b = bottom->frame();
    bottom->setFrame(ui::Rect(b.x(), topViewHeight_ - 35, b.width(), b.height()));
  }
  if (auto* text = textView()) {
    const ui::Rect t = text->frame();
    text->setFrame(ui::Rect(t.x(), topViewHeight_, t.width(), textViewHeight_));
  }
  // Scrolling follows the content size, not the frames of the subviews, so it has to be set again
  // when the heights change. A header of 102 and a text of 200 give 312, which leaves 10 under the
  // text.
  if (auto* scroll = dynamic_cast<ui::ScrollView*>(view()))
    scroll->setContentSize(ui::Size(scroll->bounds().width(), topViewHeight_ + textViewHeight_ + 10));
}

void MediaContentInfoController::favStatus() {
  auto* button = favBtn();
  if (!button) return;
  const bool favourite = contentModel_ && FavouriteService::isFavourite(*contentModel_);
  button->setImage(ui::Image::named(favourite ? "video_fav_h" : "video_fav"), ui::ControlStateNormal);
  button->setTitle(favourite ? "已收藏" : "收藏", ui::ControlStateNormal);
}

void MediaContentInfoController::fav() {
  // The login screen goes on the stack this tab is shown in, or else on that of the screen in front
  // of the side-menu shell. (The shell's stack alone would hide it under a page that was presented
  // over the shell, as a page opened from a push is.)
  ui::NavigationController* stack = navigationController();
  auto* menu =
      stack ? nullptr : dynamic_cast<ui::SideMenuContainerViewController*>(ViewTool::getCurrentViewController());
  if (menu) {
    if (auto* centre = menu->centerViewController()) {
      auto* nav = dynamic_cast<ui::NavigationController*>(centre);
      // If the centre is not a navigation controller itself, the stack around it is used. That may
      // be null as well, and whenSignedIn is then handed null.
      auto* last = nav && nav->topViewController() ? nav->topViewController() : centre;
      stack = nav ? nav : last->navigationController();
    }
  }
  std::weak_ptr<ui::Responder> weak = weak_from_this();
  // The toggle waits in this callback, which holds the page weakly because the page may be gone by
  // the time the sign-in has finished.
  whenSignedIn(stack, [weak] {
    if (auto self = std::dynamic_pointer_cast<MediaContentInfoController>(weak.lock())) self->handFav();
  });
}

void MediaContentInfoController::handFav() {
  if (!contentModel_) return;
  showHUD("");
  std::weak_ptr<ui::Responder> weak = weak_from_this();
  // The callback ignores its bool and redraws from the item, so the button follows what the record
  // says, not what the tap asked for.
  FavouriteService::toggle(MobService::sharedInstance(), contentModel_, favouriteAnswer({}, weak, [weak](bool) {
                             if (auto self = std::dynamic_pointer_cast<MediaContentInfoController>(weak.lock()))
                               self->favStatus();
                           }));
}

void MediaContentInfoController::share() {
  if (!contentModel_) return;
  auto sheet = ShareModalView::loadFromNib();
  if (!sheet) return;
  shareView_ = sheet;
  const std::string title = contentModel_->title.value_or(""), url = contentModel_->url.value_or("");
  sheet->content = title + " 网站：" + url;
  sheet->url = url;
  sheet->title = title;
  // The content type and the time travel as decimal text; the cast drops the clock's fraction, so
  // 12.9 becomes "12".
  Json report = {{"pageName", "音频详情"},
                 {"contentType", std::to_string(contentModel_->contenttype)},
                 {"isPush", isFromPush_},
                 {"viewTime", std::to_string(static_cast<int64_t>(foundation::now()))},
                 {"istop", contentModel_->isTop},
                 {"isFromInterest", contentModel_->isGuess},
                 {"isRelation", contentModel_->isRelation},
                 {"source", "2"}};
  // Empty ids and unset optional fields get no key in the report, instead of an empty value.
  if (!contentid_.empty()) report["contentId"] = contentid_;
  if (!catid_.empty()) report["catId"] = catid_;
  if (contentModel_->switch_type) report["switchType"] = *contentModel_->switch_type;
  if (contentModel_->full_path) {
    report["ppage"] = ViewTool::parentPath(*contentModel_->full_path);
    report["fromlocal"] = *contentModel_->full_path;
  }
  // Reported before the sheet is shown, so the report neither waits for the picture nor depends on
  // what the user does in the sheet.
  ShareService::sharedInstance().shareAndStatisticsData(report);
  const std::string thumb = contentModel_->thumb.value_or("");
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

TVAPP_INTERFACE_REGISTRATIONS(MediaContentInfoController) {
  // The constructor passes the same kInterfaceFile to the base class; the registered name and that
  // one must stay equal for the page to get this layout.
  ui::Nib::registerBuilder(MediaContentInfoController::kInterfaceFile, buildMediaContentInfoController);
}
