/*
 * Provides the common body of a topic page: header picture, description, an optional middle part
 * and a table, stacked in one outer scroll view. The views are built with zero height; a refresh
 * stores new heights in members, and layoutPage() turns them into frames. loadTopImgeData()
 * fetches the category, onCategory() stores it and then calls refreshView() to redraw from it.
 * Requests go through requestFor(), which drops replies that arrive after the screen is gone.
 */
#include "view/news/SpecialTopicController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AlertTool.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/PubServiceListLayout.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/common/ViewTool.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"
#include "view/common/PageRefusal.h"

namespace {

double topicScreenWidth() { return ui::Screen::mainBounds().width(); }

const ui::Color& topicDescriptionColor() {
  static const ui::Color kColor = ui::Color::rgb255(111, 111, 111);
  return kColor;
}

}  // namespace

SpecialTopicController::SpecialTopicController(std::string nibName) : BaseViewController(std::move(nibName)) {}

SpecialTopicController::~SpecialTopicController() = default;

// One list_style option with the value 1 is enough, wherever it stands: "0" followed by "1" still
// gives true. Null entries and options without a type are passed over.
bool SpecialTopicController::isVideoStyle(const CategoryModel* category) {
  if (!category || !category->itv_other) return false;
  for (const auto& option : *category->itv_other)
    if (option && option->type.value_or("") == "list_style" &&
        foundation::integerValue(option->value.value_or("")) == 1)
      return true;
  return false;
}

// The loop doesn't stop at a match, so the last det_img option wins. No such option gives nullopt,
// while one without an icon gives an empty string; callers can tell the two apart.
std::optional<std::string> SpecialTopicController::detImgUrl(const CategoryModel* category) {
  std::optional<std::string> url;
  if (!category || !category->itv_other) return url;
  for (const auto& option : *category->itv_other)
    if (option && option->type.value_or("") == "det_img") url = option->icon.value_or("");
  return url;
}

void SpecialTopicController::buildTopicViews(ui::View& root) {
  const double w = root.bounds().width();
  auto scroll = std::make_shared<ui::ScrollView>(root.bounds());
  scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  scroll->setAlwaysBounceVertical(true);
  scroll->setBackgroundColor(ui::Color::white());
  auto top = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0));
  // Clipping is what hides the picture when this area has zero height; without it the full-size
  // image view inside would still show over the content below. The description area relies on the
  // same thing.
  top->setClipsToBounds(true);
  auto des = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0));
  des->setClipsToBounds(true);
  des->setBackgroundColor(ui::Color::white());
  auto desText = std::make_shared<ui::TextView>(ui::Rect(10, 5, w - 20, 0));
  desText->setEditable(false);
  desText->setScrollEnabled(false);
  desText->setFont(ui::Font::systemFont(kDescriptionFontSize));
  desText->setTextColor(topicDescriptionColor());
  des->addSubview(desText);
  // The outer scroll view scrolls and carries the refresh controls; the table lies at full height.
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, w, 0), ui::TableViewStyle::Plain);
  table->setScrollEnabled(false);
  table->setScrollsToTop(false);
  table->setBackgroundColor(ui::Color::white());
  scroll->addSubview(top);
  scroll->addSubview(des);
  scroll->addSubview(table);
  root.addSubview(scroll);
  scrollView_ = scroll;
  topImageCollView_ = top;
  desView_ = des;
  desTextView_ = desText;
  tableView_ = table;
  table->setDataSource(this);
  table->setTableDelegate(this);
}

void SpecialTopicController::setupTopicPage() {
  if (auto* table = tableView()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    PubServiceListLayout::registerRows(*table);
  }
}

void SpecialTopicController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  layoutPage();
}

// Applies the stored heights from top to bottom and does nothing until the views exist, so heights
// set earlier wait for the next layout pass. With a picture of 200 and a description of 60,
// layoutMiddle() receives 260; if it returns 300 and the table is 500 high, the table starts at
// 300 and the content height is 800.
void SpecialTopicController::layoutPage() {
  auto* scroll = scrollView();
  auto* top = topImageCollView();
  auto* des = desView();
  auto* table = tableView();
  if (!scroll || !top || !des || !table || !isViewLoaded()) return;
  const double w = view()->bounds().width();
  scroll->setFrame(view()->bounds());
  top->setFrame(ui::Rect(0, 0, w, topImageHeight_));
  des->setFrame(ui::Rect(0, topImageHeight_, w, desViewHeight_));
  if (auto* text = desTextView()) {
    // Only the height changes; the text keeps the inset and width it was built with.
    ui::Rect frame = text->frame();
    text->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), desTextViewHeight_));
  }
  const double y = layoutMiddle(topImageHeight_ + desViewHeight_);
  table->setFrame(ui::Rect(0, y, w, tableViewHeight_));
  scroll->setContentSize(ui::Size(w, y + tableViewHeight_));
}

// Each refresh starts with a new image view, so the address of an earlier picture can't carry
// over. Call it before setTopImageUrl(), which does nothing while there is no image view.
void SpecialTopicController::makeTopImageView() {
  const double w = topicScreenWidth();
  if (topImageView_) topImageView_->removeFromSuperview();
  topImageView_ = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, w, headerHeight(w)));
  topImageView_->setType(2);
  if (auto* area = topImageCollView()) area->addSubview(topImageView_);
}

void SpecialTopicController::setTopImageUrl(const std::string& url) {
  if (!topImageView_) return;
  topImageView_->setImageUrl(url, EditionImages::getCurrentBundleImage(kHeaderPlaceholder));
}

// An empty address collapses the header to zero, so this has to run after the address is set. The
// new height reaches the screen at the next layoutPage().
void SpecialTopicController::updateTopImageHeight() {
  topImageHeight_ = topImageView_ && !topImageView_->url().empty() ? headerHeight(topicScreenWidth()) : 0;
}

// Returns whether a description is shown. It only stores heights, and the caller still has to
// trigger the layout. Without a description just the outer area's height is reset; the text view
// keeps its old height and is clipped away.
bool SpecialTopicController::layoutDescription() {
  auto* text = desTextView();
  auto* des = desView();
  const std::string description = currentCategory_ ? currentCategory_->description.value_or("") : std::string();
  if (text) text->setText(description);
  if (description.empty() || !text) {
    desViewHeight_ = 0;
    return false;
  }
  if (des) des->setHidden(false);
  // The text is measured at the text view's present width, so that view must already have its real
  // width or the line breaks, and with them the height, come out wrong.
  const float height = ViewTool::heightNSString(description, text, static_cast<float>(kDescriptionLineSpacing),
                                                ui::Font::systemFont(kDescriptionFontSize), topicDescriptionColor(),
                                                static_cast<float>(text->frame().width()));
  desTextViewHeight_ = height;
  desViewHeight_ = height + kDescriptionPadding;
  return true;
}

// Meant as the last step of a refresh: it lays out the page at once, using whatever picture and
// description heights are stored by then.
void SpecialTopicController::setTableViewHeight(double height) {
  tableViewHeight_ = height;
  layoutPage();
}

void SpecialTopicController::requestFor(const ui::Responder& screen, const Json& params, const std::string& action,
                                        bool models, std::function<void(const ResponseModel&)> onReply,
                                        std::function<void(const std::string&)> onFailure) {
  // Holding the screen weakly lets it be destroyed while a request is running. Locking it keeps it
  // alive for the length of the callback, which is why callers can capture a plain this. The
  // screen must already be owned by a shared_ptr when the request starts, otherwise the weak
  // pointer is empty and every reply is dropped.
  std::weak_ptr<const void> owner = screen.weak_from_this();
  auto succeeded = [owner, onReply = std::move(onReply)](const ResponseModel& reply) {
    if (auto alive = owner.lock()) onReply(reply);
  };
  auto failed = [owner, onFailure = std::move(onFailure)](const std::string& error) {
    if (auto alive = owner.lock()) onFailure(error);
  };
  auto& mob = MobService::sharedInstance();
  if (models)
    mob.modelArrayRequestWithInfo(params, action, "POST", modelClass<ContentModel>(), succeeded, failed);
  else
    mob.requestWithInfo(params, action, "POST", succeeded, failed);
}

void SpecialTopicController::loadPage(const Json& params, const std::string& action, bool models,
                                      std::function<void(const Json&)> onData) {
  showHUD(std::string());
  requestFor(
      *this, params, action, models,
      [this, onData = std::move(onData)](const ResponseModel& reply) {
        // Comes before the refusal check so that the pull-down control stops for refused replies
        // too; onData sees only accepted ones.
        endHeaderRefreshing();
        if (!sayRefusal(reply)) onData(reply.data());
      },
      [this](const std::string&) {
        dismissHUD();
        endHeaderRefreshing();
      });
}

void SpecialTopicController::loadTopImgeData() {
  // Asks for the raw reply instead of item models, because the answer is a single category object.
  requestFor(
      *this, Json{{"catid", catId_}, {"_nk", kCategoryKeys}}, kCategoryAction, false,
      [this](const ResponseModel& reply) { onCategory(reply); },
      [](const std::string& error) { AlertTool::showMessage(error); });
}

void SpecialTopicController::onCategory(const ResponseModel& reply) {
  if (reply.code() != 0) {
    AlertTool::showMessage(reply.refusalText());
    return;
  }
  const Json& data = reply.data();
  auto now = data.is_object() ? data.find("now") : data.end();
  // Accepts only an object whose "now" is itself an object. For anything else, such as an array or
  // a null "now", the category shown before stays in place.
  if (!data.is_object() || now == data.end() || !now->is_object()) {
    foundation::log::error("topic " + catId_ + ": the category reply holds no category (data.now); the page stays");
    return;
  }
  // Must be stored before refreshView(), which reads the description and header picture from it.
  currentCategory_ = BaseModel::make<CategoryModel>(*now);
  setTitle(currentCategory_->catname.value_or(""));
  refreshView();
}

// Null is an ordinary input here, for a selection that yields no item. The jump starts from the
// navigation controller when the page is in one, and from the page itself otherwise.
void SpecialTopicController::openItem(const std::shared_ptr<ContentModel>& item) {
  if (!item) return;
  item->isFromPush = isFromPush_;
  ui::ViewController* host = navigationController();
  JumpDispatcher::shared().direct(item, host ? host : this);
}

// The two buttons of a video row hand over the item itself, so no row arithmetic is needed and
// both take the same path as a selected row.
void SpecialTopicController::onDidTouchFirstItem(const std::shared_ptr<ContentModel>& item) { openItem(item); }

void SpecialTopicController::onDidTouchSecondItem(const std::shared_ptr<ContentModel>& item) { openItem(item); }

void SpecialTopicController::endHeaderRefreshing() {
  if (auto* scroll = scrollView()) headerEndRefreshing(*scroll);
}
