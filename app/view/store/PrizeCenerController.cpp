/*
 * Shows two prize lists as tabs of a pager and opens the next screen for what is touched in them.
 * The controller is the pager's data source and delegate, so the pager asks it for tab labels,
 * widths and list screens. It is also the delegate of both lists, which report a touched row or
 * claim button back to it, and it answers by pushing a screen on its navigation controller.
 */
#include "view/store/PrizeCenerController.h"

#include "view/common/OpenableScreens.h"
#include "view/common/ScreenFactory.h"
#include "view/store/PrizeListController.h"
#include "view/store/PrizeReceiveController.h"
#include "view/store/StoreDetailController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

PrizeCenerController::~PrizeCenerController() = default;

void PrizeCenerController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  setTitle("我的奖品");
  setDataSource(this);
  setDelegate(this);
  setUnSelectTextColor(ui::Color::white(63.0 / 255));
  setSelectTextColor(ui::Color::rgb255(234, 25, 22));
  setSelectBgColor(ui::Color::white());
  setUnSelectBgColor(ui::Color::white());
  setTopHeight(0);
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  // Comes last, so the pager builds its tabs with the data source, delegate and colours set above.
  reloadData();
}

void PrizeCenerController::viewWillAppear(bool animated) {
  ViewPagerController::viewWillAppear(animated);
  // Paired with `resetNag` in `viewWillDisappear`; keep the two calls balanced.
  setNagWhite();
}

void PrizeCenerController::viewWillDisappear(bool animated) {
  ViewPagerController::viewWillDisappear(animated);
  resetNag();
}

std::shared_ptr<ui::View> PrizeCenerController::viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::systemFont(16));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(index == 0 ? "已确定" : "未确定");
  label->sizeToFit();
  return label;
}

ui::ViewControllerRef PrizeCenerController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                        uint64_t index) {
  auto list = screenFromInterfaceFile<PrizeListController>();
  if (!list) return nullptr;
  // Must agree with the tab labels: tab 0, "已确定", lists type 1, and tab 1, "未确定", lists type 2.
  list->setPrizeType(index == 0 ? 1 : 2);
  list->setDelegate(this);
  return list;
}

double PrizeCenerController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  // Two tabs at half the screen each fill the row, 187.5 apiece at a width of 375. Other options
  // keep the value the pager passed in.
  if (option == ViewPagerDelegate::TabWidth) return ui::Screen::mainBounds().width() / 2;
  return value;
}

void PrizeCenerController::onDidTouchCellItem(const std::string& faId) {
  auto detail = screenFromInterfaceFile<StoreDetailController>();
  auto* nav = navigationController();
  if (!detail || !nav) return;
  detail->setFaId(faId);
  nav->pushViewController(detail, true);
}

void PrizeCenerController::onDidTouchReceive(const std::shared_ptr<PrizeModel>& prize) {
  auto form = screenFromInterfaceFile<PrizeReceiveController>();
  auto* nav = navigationController();
  if (!form || !nav) return;
  // Handed over before the push, so the form already holds its prize when it comes on screen.
  form->setPrizeModel(prize);
  nav->pushViewController(form, true);
}

TVAPP_INTERFACE_REGISTRATIONS(PrizeCenerController) {
  // The store page and the exchange success page open the centre; the shell's `open` reaches it
  // without an exchange.
  ui::Nib::registerController(PrizeCenerController::kName, [] { return std::make_shared<PrizeCenerController>(); });
  OpenableScreens::addWithoutInputs<PrizeCenerController>(PrizeCenerController::kName, "PrizeCenerController");
}
