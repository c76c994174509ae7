/*
 * Runs the news home: it fetches the channels, decides which of them become tabs and gives the
 * pager a title and a list screen for each. viewDidLoad() sends the first request, and the
 * notification of changed subscriptions sends it again. A usable reply goes to showCategorys(),
 * which on the city home first brings the subscription store up to date and then takes the tabs
 * and their order from it. Other replies end in showCategoryFailure(). The pager's callbacks read
 * categorys_ by index, so the list has to be complete before reloadData().
 */
#include "view/news/NewsCenterController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/MenuRssStoreService.h"
#include "lib/DataCenter/MenuService.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "service/StatisticsService.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/SideMenuAccess.h"
#include "view/common/UserAvatar.h"
#include "view/news/NewsCateRssController.h"
#include "view/news/NewsListController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

#include <unordered_map>

namespace {

// Compared with the channel's whole name to mark its list as the headlines.
constexpr const char* kHeadlinesName = "要闻";

// The banner category of a channel: the value of its last display option.
std::string bannerCatid(const CategoryModel& category) {
  // Missing options, a null last option and one without a value all give an empty string.
  if (!category.itv_other || category.itv_other->empty()) return {};
  const auto& last = category.itv_other->back();
  return last ? last->value.value_or("") : std::string();
}

}  // namespace

NewsCenterController::NewsCenterController() : ViewPagerController(kInterfaceFile) {}

NewsCenterController::~NewsCenterController() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

// Takes the part before the first ';', or the whole text when there is none, and passes it through
// a 32-bit number: "12;3" gives "12".
std::string NewsCenterController::parentCatid(const std::string& typeValue) {
  const auto cut = typeValue.find(';');
  const std::string head = cut == std::string::npos ? typeValue : typeValue.substr(0, cut);
  return std::to_string(static_cast<int32_t>(foundation::integerValue(head)));
}

void NewsCenterController::viewDidLoad() {
  setTabViewWidthType(1);
  // The subscription button at the right end of the tab strip is the editor's entry point.
  setIsShowRssMenu(true);
  ViewPagerController::viewDidLoad();
  if (rssAddBtn()) {
    rssAddBtn()->addTarget(this, &NewsCenterController::addRss, ui::ControlEventTouchUpInside);
    // The button covers the tabs that scroll under it.
    rssAddBtn()->setBackgroundColor(ui::Color::white());
  }
  categorys_.clear();
  useHouseTabs(this, this);
  setTopHeight(0);
  // The area under the bar waits for the channels with the house's loading view, and keeps it as
  // the failure state (with its retry) should they not come.
  const ui::Rect screen = ui::Screen::mainBounds();
  showLoadingView(std::string(), ui::Rect(0, 0, screen.width(), screen.height() - 64));
  // The loading view is already up at this point, so even an immediate answer finds it there to
  // dismiss or to turn into the failure state.
  fetchCategorys();

  // The callback outlives this call inside the notification center. A strong pointer in it would
  // keep the screen alive, and the destructor that removes the observer would not run.
  std::weak_ptr<NewsCenterController> weak = sharedAs<NewsCenterController>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(
      notifications::kUpdateRssMenuNotification,
      [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->fetchCategorys();
      },
      this);
  observePushedOffForAvatar(*this, &NewsCenterController::setupUserAvatar);
  if (!isFromCounty()) addBackAndPanGenstureToTurnOnLeftView();
}

void NewsCenterController::fetchCategorys() {
  const std::string parent = parentCatid(menu_ ? menu_->type_value.value_or("") : std::string());
  Json params = {{"catid", parent},
                 {"_ck", "catid,catname,child,full_path,itv_other"},
                 {"_nk", "catid,catname,full_path,itv_setting,itv_other"}};
  // A reply can arrive after the screen has closed; the weak pointer then locks to null and the
  // reply is dropped.
  std::weak_ptr<NewsCenterController> weak = sharedAs<NewsCenterController>();
  // The channels are read into models while the reply is read, in one pass: a list of thousands
  // never holds its whole tree as well.
  NetService::ListReading channels{{"children"}, modelClass<CategoryModel>()};
  MobService::sharedInstance().listRequestWithInfo(
      params, kCategoryAction, "POST", std::move(channels),
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A reply passes two tests: its code must be 0, and its payload must be an object with a
        // "children" array. For a payload that is not an object, end() stands for not found. An
        // empty array passes here and is dealt with in showCategorys().
        if (reply.code() != 0) return self->showCategoryFailure(reply.refusalText());
        // The list itself came as the reply's models; the payload keeps it, emptied, only when it
        // was a list.
        const Json& data = reply.data();
        const auto children = data.is_object() ? data.find("children") : data.end();
        if (children == data.end() || !children->is_array()) return self->showCategoryFailure(reply.failureText());
        self->showCategorys(reply.models<CategoryModel>());
      },
      [weak](const std::string& error) {
        if (auto self = weak.lock()) self->showCategoryFailure(error);
      });
}

void NewsCenterController::showCategoryFailure(const std::string& sentence) {
  const std::string text = sentence.empty() ? std::string(NetService::kTransportFailureText) : sentence;
  // With tabs on screen, a failed refresh shows only a short message and leaves them usable. The
  // full-area failure is for when there is nothing to show, and it covers the same area as the
  // loading view.
  if (!categorys_.empty()) return showErrorHUD(text);
  const ui::Rect screen = ui::Screen::mainBounds();
  showLoadFailure(text, ui::Rect(0, 0, screen.width(), screen.height() - 64));
}

void NewsCenterController::showCategorys(std::vector<std::shared_ptr<CategoryModel>> server) {
  const std::string parent = parentCatid(menu_ ? menu_->type_value.value_or("") : std::string());
  auto& config = ConfigService::sharedInstance();
  // Subscriptions apply only here. The recommendation page, a screen opened from a county and a
  // county configuration show the server's channels as they come, without the subscription button.
  const bool cityHome = !isRecommend_ && !isFromCounty() && !config.isCounty();
  categorys_.clear();
  if (cityHome) {
    // Has to run before the store is read below: on a first start the store is empty, and this is
    // what fills it.
    syncSubscriptions(server, parent);
    // The user's subscriptions, in the user's order, name the tabs while there are any; each is
    // the server's first channel of its number.
    std::unordered_map<std::string, std::shared_ptr<CategoryModel>> byCatid;
    byCatid.reserve(server.size());
    // emplace() ignores a number that is already present, which is what lets the first channel
    // win.
    for (const auto& category : server)
      if (category->catid) byCatid.emplace(*category->catid, category);
    for (const auto& row : MenuRssStoreService::sharedInstance().fetchAllLocalRss()) {
      const auto id = row.rss_id();
      if (!id) continue;
      // A subscription the server did not send is passed over: stored rows 5, 2, 9 against server
      // channels 2, 5, 7 give the tabs 5, 2.
      if (auto found = byCatid.find(*id); found != byCatid.end()) categorys_.push_back(found->second);
    }
  }
  // Used by the homes without subscriptions, and on the city home when no stored row matched a
  // channel.
  if (categorys_.empty()) categorys_ = server;
  // Added after the fallback above. Added earlier, this tab alone would make the list non-empty
  // and keep the server's channels out.
  if (!isRecommend_ && config.site() == kCitySite) {
    auto guess = std::make_shared<CategoryModel>();
    guess->catname = kGuessName;
    guess->isGuess = true;
    categorys_.push_back(guess);
  }
  // A reply that names no channel leaves nothing to show: it is a failure like any other.
  if (categorys_.empty()) return showCategoryFailure(ResponseModel::kUnreadableText);
  dismissLoadingView();
  reloadData();
  if (rssAddBtn()) {
    rssAddBtn()->setHidden(!cityHome);
    // The strip takes the hidden button's place.
    view()->setNeedsLayout();
  }
}

// Turns the server's channels into one subscription group, publishes it as the catalogue the
// editor reads, and then fills or merges the local store. The list must hold no null pointers,
// since each entry is dereferenced.
void NewsCenterController::syncSubscriptions(const std::vector<std::shared_ptr<CategoryModel>>& server,
                                             const std::string& parent) {
  auto group = std::make_shared<RssListModel>();
  group->cate_id = parent;
  group->name = menu_ && menu_->name ? *menu_->name : std::string();
  for (size_t i = 0; i < server.size(); ++i) {
    const auto& category = *server[i];
    // A channel without a number cannot be matched later and is left out. The index still counts
    // it, so the sort numbers may have a gap: if the second of three is skipped, the others get 0
    // and 2.
    if (!category.catid) continue;
    auto channel = std::make_shared<RssCateModel>();
    channel->rss_id = category.catid;
    channel->name = category.catname;
    channel->cate_id = parent;
    channel->isdefault = "1";
    // The server's first channel is the fixed one, which the editor will neither remove nor move.
    channel->fixed = i == 0 ? "1" : "0";
    channel->sort = std::to_string(i);
    auto type = std::make_shared<TypeDataModel>();
    type->type_id = "1";
    type->catid = category.catid;
    type->banner_catid = bannerCatid(category);
    channel->type_data = type;
    group->lists.push_back(channel);
  }
  auto catalogue = std::make_shared<RssModel>();
  catalogue->lists.push_back(group);
  MenuService::sharedInstance().setRss(catalogue);
  auto& store = MenuRssStoreService::sharedInstance();
  // An empty store takes the whole list, so a new user starts subscribed to every channel in it.
  // Otherwise the stored choice is merged with the server's list instead of being overwritten.
  if (store.fetchAllLocalRss().empty())
    store.saveRss(group->lists);
  else
    store.mergeLocalRssWithServerRss(group->lists);
}

// Width of one tab when at most the given number should fit the screen. At 375 points and a limit
// of 4, ten channels give 93 (93.75 cut down) and two channels give 187. With no channels it
// returns the full width, which also avoids a division by zero.
int NewsCenterController::getRssWith(int number) const {
  const int count = static_cast<int>(categorys_.size());
  const int d = count > number ? number : count;
  if (d <= 0) return static_cast<int>(ui::Screen::mainBounds().width());
  return static_cast<int>(ui::Screen::mainBounds().width() / d);
}

void NewsCenterController::viewWillAppear(bool animated) {
  ViewPagerController::viewWillAppear(animated);
  if (isFromCounty() || isRecommend_) {
    setTitle(menu_ ? menu_->name.value_or("") : std::string());
    return;
  }
  setupUserAvatar();
  auto* nav = navigationController();
  if (!nav) return;
  auto& bar = nav->navigationBar();
  // The bar belongs to the navigation controller and outlasts this appearance, so an earlier title
  // image is taken out before a new one goes in.
  if (auto old = bar.viewWithTagRef(kTitleImageTag)) old->removeFromSuperview();
  auto title = std::make_shared<ui::ImageView>(ui::Rect(0, 0, ui::Screen::mainBounds().width(), 44));
  title->setContentMode(ui::ContentMode::ScaleAspectFit);
  title->setImage(EditionImages::getCurrentBundleImage("news_center_title"));
  title->setTag(kTitleImageTag);
  // Tapping the title takes every channel list back to its top; the bar's buttons stay above it.
  title->setUserInteractionEnabled(true);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // The recognizer lives in the bar's title view, so its callback holds the screen weakly.
  std::weak_ptr<NewsCenterController> weak = sharedAs<NewsCenterController>();
  tap->addTarget(this, [weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->touchTitleClick(nullptr);
  });
  title->addGestureRecognizer(tap);
  bar.insertSubview(title, 0);
}

void NewsCenterController::viewWillDisappear(bool animated) {
  ViewPagerController::viewWillDisappear(animated);
  // These two kinds of page set a text title and put no image in the bar, so there is nothing to
  // take out.
  if (isFromCounty() || isRecommend_) return;
  if (auto* nav = navigationController())
    if (auto title = nav->navigationBar().viewWithTagRef(kTitleImageTag)) title->removeFromSuperview();
}

void NewsCenterController::setupUserAvatar() {
  avatar_ = installNavigationAvatar(*this, &NewsCenterController::onDidiTouchAvatar);
}

void NewsCenterController::onDidiTouchAvatar() { pushUserCenter(navigationController()); }

void NewsCenterController::touchTitleClick(ui::Control*) {
  // The channel lists are not called directly; whichever of them listen for the notification react
  // to it.
  foundation::NotificationCenter::defaultCenter().post(notifications::kTouchNewsTitleNotification);
}

void NewsCenterController::addRss() {
  auto editor = ui::Nib::instantiateController(NewsCateRssController::kInterfaceFile);
  // Without an editor or a navigation controller the tap has no effect.
  if (auto* nav = navigationController(); editor && nav) nav->pushViewController(editor, true);
}

void NewsCenterController::onDidTouchContent(const std::shared_ptr<ContentModel>& item) {
  JumpDispatcher::shared().direct(item, navigationController());
}

uint64_t NewsCenterController::numberOfTabsForViewPager(ViewPagerController&) { return categorys_.size(); }

std::shared_ptr<ui::View> NewsCenterController::viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) {
  return titleTab(index < categorys_.size() ? categorys_[index]->catname.value_or("") : std::string());
}

ui::ViewControllerRef NewsCenterController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                        uint64_t index) {
  auto list = std::make_shared<NewsListController>();
  // An index past the channels gets a list with nothing set instead of null.
  if (index >= categorys_.size()) return list;
  const auto& category = *categorys_[index];
  if (category.itv_other && !category.itv_other->empty()) list->setSlideid(bannerCatid(category));
  // The guess tab is created without a number, so its list gets an empty one and is told apart by
  // isGuess.
  list->setCatid(category.catid.value_or(""));
  list->setIsGuess(category.isGuess);
  list->setIsHeadlines(category.catname && *category.catname == kHeadlinesName);
  list->setDelegate(sharedAs<NewsCenterController>());
  return list;
}

double NewsCenterController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  if (option == ViewPagerDelegate::TabHeight) return 36;
  if (option == ViewPagerDelegate::TabWidth) {
    const unsigned screenClass = DeviceResolution::currentResolution();
    // Screen classes up to 2 show four tabs, class 3 five and the others six. On a 375-point
    // screen of class 3 with five or more channels, a tab is 75 wide.
    const int visible = screenClass <= 2 ? 4 : screenClass == 3 ? 5 : 6;
    return getRssWith(visible);
  }
  // Options not handled here keep the value the pager passed in.
  return value;
}

void NewsCenterController::viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) {
  // A channel without a path, such as the guess tab, is reported with an empty one.
  const std::string path = index < categorys_.size() ? categorys_[index]->full_path.value_or("") : std::string();
  StatisticsService::sharedInstance().actionNavClick("NewsCenterController", path,
                                                     static_cast<int64_t>(foundation::now()), path);
}

void NewsCenterController::onDidFinishTransform(uint64_t) {
  auto menu = SideMenuAccess::menuController();
  // Set only when the menu is not already in this state, so a repeated call changes nothing.
  if (menu && menu->menuState() != ui::SideMenuControl::LeftMenuOpen)
    menu->setMenuState(ui::SideMenuControl::LeftMenuOpen);
}

TVAPP_INTERFACE_REGISTRATIONS(NewsCenterController) { registerScreen<NewsCenterController>(); }
