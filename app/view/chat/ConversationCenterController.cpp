/*
 * Hosts a two-tab pager for one channel number: the first page is a chat, the second a list of
 * notices. The object is its own data source and delegate, so the pager base class comes back to
 * it for the number of tabs, their labels, pages and widths. Each page is given the channel when
 * it is built, so a channel set later does not reach a page already made. The registration at the
 * end lets the screen be opened by name with a JSON channel.
 */
#include "view/chat/ConversationCenterController.h"

#include "view/chat/ConversationViewController.h"
#include "view/chat/NoticeController.h"
#include "view/common/OpenableScreens.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

ConversationCenterController::ConversationCenterController() = default;

ConversationCenterController::~ConversationCenterController() = default;

void ConversationCenterController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  setTitle(kTitle);
  setDataSource(this);
  setDelegate(this);
  setUnSelectTextColor(ui::Color::black());
  setSelectTextColor(ui::Color::rgb255(234, 25, 22));
  setUnSelectBgColor(ui::Color::white());
  setSelectBgColor(ui::Color::white());
  setTopHeight(0);
  setEdgesForExtendedLayout(0);
  // The source, the delegate and the colours are set above first, because the reload draws on
  // them.
  reloadData();
  view()->setBackgroundColor(ui::Color::white());
}

void ConversationCenterController::viewWillAppear(bool animated) {
  ViewPagerController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

std::shared_ptr<ui::View> ConversationCenterController::viewPagerViewForTabAtIndex(ViewPagerController&,
                                                                                   uint64_t index) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::systemFont(15));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(index == 0 ? kTitle : kNoticeTabTitle);
  label->sizeToFit();
  return label;
}

ui::ViewControllerRef ConversationCenterController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                                uint64_t index) {
  // The pages get a shared handle to the enclosing navigation controller, which the chat uses to
  // push a zoomed picture. It stays null when there is none.
  std::shared_ptr<ui::NavigationController> nav;
  if (auto* own = navigationController())
    nav = std::dynamic_pointer_cast<ui::NavigationController>(own->shared_from_this());
  if (index == 0) {
    auto chat = std::make_shared<ConversationViewController>();
    chat->setChannel(channel_);
    chat->setNav(nav);
    return chat;
  }
  auto notices = std::make_shared<NoticeController>();
  notices->setChannel(channel_);
  notices->setNav(nav);
  return notices;
}

double ConversationCenterController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  // On a screen 320 points wide each tab gets 160. Other options keep the value passed in.
  if (option == ViewPagerDelegate::TabWidth) return ui::Screen::mainBounds().width() / 2;
  return value;
}

TVAPP_INTERFACE_REGISTRATIONS(ConversationCenterController) {
  // The radio page opens the centre for a signed-in listener; the shell's `open` reaches it too.
  OpenableScreens::add("ConversationCenterController", R"({"channel":1})",
                       [](const Json& inputs, std::string& problem) -> ui::ViewControllerRef {
                         std::string channel;
                         // A missing or unusable channel ends in null with the reason in problem,
                         // so no screen is made for channel 0 by default.
                         if (!inputs.contains("channel") || !OpenableScreens::textInput(inputs["channel"], channel)) {
                           problem = "ConversationCenterController needs the radio channel: {\"channel\":1}";
                           return nullptr;
                         }
                         auto centre = std::make_shared<ConversationCenterController>();
                         centre->setChannel(static_cast<int32_t>(foundation::integerValue(channel)));
                         return centre;
                       });
}
