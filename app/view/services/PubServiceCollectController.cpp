/*
 * Asks for a category and its children in one request and shows each child as a table section. The
 * reply is stored in onIndex, which then starts the child-menu load of the base page; refreshView
 * is the step that measures the table and reloads it. The table callbacks look their child up
 * through category() and leave rows, heights, cells and taps to PubServiceListLayout. They must
 * agree on the child's list style, or a tap would open a different item from the one drawn.
 */
#include "view/services/PubServiceCollectController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/PubServiceListLayout.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/news/SpecialCollectController.h"
#include "view/services/PubServiceMiniController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/PageRefusal.h"

namespace {

double pubCollectScreenWidth() { return ui::Screen::mainBounds().width(); }

// Returns a reference, so the empty case needs a vector that outlives the call; the static one
// serves a null category and a category without lists alike. Otherwise the reference points into
// the category, which must stay alive while it is used.
const std::vector<std::shared_ptr<ContentModel>>& pubCollectItems(const CategoryModel* category) {
  static const std::vector<std::shared_ptr<ContentModel>> kNone;
  return category && category->lists ? *category->lists : kNone;
}

}  // namespace

PubServiceCollectController::PubServiceCollectController() : PubServicePageController(kInterfaceFile) {}

PubServiceCollectController::~PubServiceCollectController() = default;

// The order matters: setup() empties categorys_, so it has to run before the request that fills it
// goes out.
void PubServiceCollectController::viewDidLoad() {
  PubServicePageController::viewDidLoad();
  setup();
  loadData();
}

void PubServiceCollectController::setup() {
  setupPage();
  categorys_.clear();
}

void PubServiceCollectController::loadData() {
  showHUD(std::string());
  Json param = {
      {"_ck", kCategoryKeys}, {"_nk", kCategoryKeys}, {"_ck_c_num", kItemsPerChild}, {"_ck_c_key", kItemKeys}};
  // Without a category id the key is left out of the request instead of being sent empty.
  if (!catId().empty()) param["catid"] = catId();
  // The reply may arrive after the screen has gone. A weak pointer lets the screen be freed
  // meanwhile, and the reply is then dropped; a strong one would keep it alive until the answer.
  std::weak_ptr<PubServiceCollectController> weak = sharedAs<PubServiceCollectController>();
  MobService::sharedInstance().requestWithInfo(
      param, kCategoryIndexAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onIndex(reply);
      },
      [weak](const std::string&) {
        if (auto self = weak.lock()) self->dismissHUD();
      });
}

void PubServiceCollectController::onIndex(const ResponseModel& reply) {
  if (reply.code() != 0) {
    sayRefusal(reply);
    return;
  }
  const Json& data = reply.data();
  // No child-menu load follows on this path, so nothing later would take the HUD down; it has to
  // go here.
  if (!data.is_object()) {
    dismissHUD();
    return;
  }
  auto children = data.find("children");
  // If children is missing or is not an array, the sections keep what they held, which is nothing
  // on the first load.
  if (children != data.end() && children->is_array()) categorys_ = modelsFromArray<CategoryModel>(*children);
  auto nowcat = data.find("nowcat");
  // A missing nowcat yields a model made from an empty object, because the title line below
  // dereferences the result without a check.
  currentCategory_ =
      BaseModel::make<CategoryModel>(nowcat != data.end() && nowcat->is_object() ? *nowcat : Json::object());
  setTitle(currentCategory_->catname.value_or(""));
  // The list's HUD stays up until the child menus have answered.
  loadChlidMenu();
}

int32_t PubServiceCollectController::sectionsHeight(const std::vector<std::shared_ptr<CategoryModel>>& categorys,
                                                    double screenWidth) {
  // Summed in 64 bits and narrowed once at the end. Two children with list heights of 300 and 150
  // give 300 + 36 + 150 + 36 = 522.
  int64_t total = 0;
  for (const auto& child : categorys) {
    const CategoryModel* c = child.get();
    total += PubServiceListLayout::listHeight(pubCollectItems(c), PubServiceListLayout::isTwoUp(c), screenWidth);
    total += static_cast<int64_t>(kHeaderHeight);
  }
  return static_cast<int32_t>(total);
}

// Height and reload must come from the same categorys_, so both are done in one pass and the
// table's frame matches the rows it is about to ask for.
void PubServiceCollectController::refreshView() {
  refreshBanner(currentCategory_.get());
  tableViewHeight_ = sectionsHeight(categorys_, pubCollectScreenWidth());
  setTableViewHeight(tableViewHeight_);
  if (auto* table = tableView()) table->reloadData();
  refreshBar();
}

// Turns a section number or a button tag into a child. With three children 0 to 2 are valid; −1 or
// 3 gives null, which pubCollectItems treats as a child without items.
const CategoryModel* PubServiceCollectController::category(int64_t section) const {
  if (section < 0 || section >= static_cast<int64_t>(categorys_.size())) return nullptr;
  return categorys_[static_cast<size_t>(section)].get();
}

int64_t PubServiceCollectController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(categorys_.size());
}

int64_t PubServiceCollectController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) {
  const CategoryModel* c = category(section);
  return PubServiceListLayout::rowCount(pubCollectItems(c).size(), PubServiceListLayout::isTwoUp(c));
}

double PubServiceCollectController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  const CategoryModel* c = category(path.section);
  return PubServiceListLayout::rowHeight(pubCollectItems(c), PubServiceListLayout::isTwoUp(c), path.row,
                                         pubCollectScreenWidth());
}

ui::TableViewCellRef PubServiceCollectController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& path) {
  const CategoryModel* c = category(path.section);
  return PubServiceListLayout::cellForRow(table, pubCollectItems(c), PubServiceListLayout::isTwoUp(c), path.row,
                                          sharedAs<PubServiceCollectController>());
}

double PubServiceCollectController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) {
  return PubServiceListLayout::isTwoUp(category(section)) ? kTwoUpHeaderHeight : kHeaderHeight;
}

std::shared_ptr<ui::View> PubServiceCollectController::tableViewViewForHeaderInSection(ui::TableView&,
                                                                                       int64_t section) {
  const CategoryModel* c = category(section);
  // The request asks for at most 11 items per child, so a full 11 means there may be more in the
  // category: ten items show no button, eleven do.
  const bool more = pubCollectItems(c).size() >= static_cast<size_t>(kItemsPerChild);
  // The topic page's section header, without its top hairline.
  auto header = SpecialCollectController::sectionHeader(
      pubCollectScreenWidth(), c ? c->catname.value_or("") : std::string(), section, more, false);
  // The button can be absent, hence the check. touchMore later reads the section back from the
  // button's tag.
  if (header.more) header.more->addTarget(this, &PubServiceCollectController::touchMore, ui::ControlEventTouchUpInside);
  return header.view;
}

void PubServiceCollectController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  const CategoryModel* c = category(path.section);
  openItem(PubServiceListLayout::selectedItem(pubCollectItems(c), PubServiceListLayout::isTwoUp(c), path.row));
}

// The tag is looked up in the current categorys_ at the moment of the tap, so one that no longer
// fits the list does nothing.
void PubServiceCollectController::touchMore(ui::Control* sender) {
  if (!sender) return;
  const CategoryModel* c = category(sender->tag());
  if (!c) return;
  auto mini = screenFromInterfaceFile<PubServiceMiniController>();
  if (!mini) return;
  // Has to be set before the push: the mini page builds its request from the id in viewDidLoad and
  // does not look at it again there.
  mini->setCatId(c->catid.value_or(""));
  if (auto* nav = navigationController()) nav->pushViewController(mini, true);
}

// This page and the mini page share the buildPage layout, each under its own interface name. That
// name must equal the one the constructor passes to the base class.
TVAPP_INTERFACE_REGISTRATIONS(PubServiceCollectController) {
  ui::Nib::registerBuilder(PubServiceCollectController::kInterfaceFile, &PubServicePageController::buildPage);
  registerScreen<PubServiceCollectController>();
}
