/*
 * Builds and drives the about screen: a picture, a version line and a fixed table of four rows.
 * The builder makes the views by hand and wires them into the owner, which fills them when it
 * loads and serves the table as data source and delegate. A tap on the feedback row opens a web
 * address put together from edition settings; the other rows open a single page chosen by category
 * and edition. The row number is the shared key, so titles, ids and line layout have to change
 * together.
 */
#include "view/user/AboutController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/SingleWebController.h"
#include "view/common/WebController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

namespace {

const ui::Color kAboutLineColor = ui::Color::rgb255(213, 213, 213);
// The feedback form on the regional content site; its host (kFeedbackHost) and token are edition
// settings.
constexpr const char* kAboutFeedbackPath = "index.php?m=formguide&c=index&a=show&formid=16&siteid=1&pc_hash=";

// The views are stacked from the top, each placed by the lower edge of the one before. On a screen
// 375 wide the picture is 180 high, the version line runs from 188 to 212 and the table from 228
// to 404, which fits its four rows of 44 exactly.
ui::Nib::Objects buildAbout(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  auto picture = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, w * 180 / 375));
  auto version = std::make_shared<ui::Label>(ui::Rect(0, picture->frame().maxY() + 8, w, 24));
  version->setFont(ui::Font::systemFont(14));
  version->setTextColor(ui::Color::rgb255(136, 136, 136));
  version->setTextAlignment(ui::TextAlignment::Center);
  auto table =
      std::make_shared<ui::TableView>(ui::Rect(0, version->frame().maxY() + 16, w, 4 * AboutController::kRowHeight));
  table->setScrollEnabled(false);
  root->addSubview(picture);
  root->addSubview(version);
  root->addSubview(table);
  if (auto* page = dynamic_cast<AboutController*>(owner)) {
    page->aboutImgView = picture;
    page->versionLabel = version;
    page->tableView = table;
    table->setDataSource(page);
    table->setTableDelegate(page);
  }
  return {root};
}

}  // namespace

std::string AboutController::catidFor(int64_t row) {
  switch (row) {
    case 0: return "1142";
    case 1: return "914";
    case 3: return "910";
    default: return "";
  }
}

// The range check has to come first: an unlisted edition would otherwise fall into the first
// group, and a row outside 0 to 3 would read past the table. The same text can stand for different
// rows, as "224" is row 0 in edition 4 but row 3 in edition 7.
std::optional<std::string> AboutController::pageIdFor(int32_t edition, int64_t row) {
  if (edition < 1 || edition > 7 || row == kFeedbackRow || row < 0 || row > 3) return std::nullopt;
  static const char* const kIds[3][4] = {
      {"43", "45", "", "42"},     // editions 1, 2, 3, 5 and 6
      {"224", "226", "", "223"},  // edition 4
      {"215", "217", "", "224"},  // edition 7
  };
  // Picks the group of editions, the outer index of the table: 4 gives 1, 7 gives 2 and the rest
  // share 0, so edition 7 with row 1 yields "217".
  const int column = edition == 4 ? 1 : edition == 7 ? 2 : 0;
  return std::string(kIds[column][row]);
}

std::string AboutController::rowTitle(int64_t row) {
  static const char* const kTitles[] = {"版本说明", "关于我们", "用户反馈", "法律声明"};
  return row >= 0 && row < 4 ? kTitles[row] : "";
}

// A missing or empty setting and an unknown content host both end in an empty text, with an error
// logged; a setting other than the placeholder is returned as it stands.
std::string AboutController::feedbackHost() {
  const std::string setting = ConfigService::sharedInstance().value("kFeedbackHost").value_or("");
  if (setting.empty()) {
    foundation::log::error("about: the edition names no kFeedbackHost");
    return {};
  }
  if (setting != kContentSitePlaceholder) return setting;
  // The regional content site is the content service's host, which the configuration hands out.
  const std::string mob = MobService::sharedInstance().HostName().value_or("");
  if (mob.empty())
    foundation::log::error("about: the feedback form's host is the content host, which is not known yet");
  return mob;
}

std::string AboutController::feedbackUrl() {
  // The path starts without a slash, so the host has to end with one. A missing token leaves the
  // last parameter empty.
  return feedbackHost() + kAboutFeedbackPath + ConfigService::sharedInstance().value("kFeedbackToken").value_or("");
}

void AboutController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  if (versionLabel) versionLabel->setText("版本号v" + foundation::Bundle::main().shortVersion());
  if (tableView) tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  if (aboutImgView) aboutImgView->setImage(EditionImages::getCurrentBundleFileImage("uc_about"));
}

void AboutController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void AboutController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

ui::TableViewCellRef AboutController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
  cell->setFrame(ui::Rect(0, 0, w, kRowHeight));
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  auto label = std::make_shared<ui::Label>(ui::Rect(20, 0, w - 20, kRowHeight));
  label->setFont(ui::Font::systemFont(16));
  label->setTextColor(ui::Color::rgb255(85, 85, 85));
  label->setText(rowTitle(path.row));
  cell->addSubview(label);
  // The hairline fills the last half point of the 44 point row; it is inset by 20 between rows and
  // spans the full width under the last, closing the list.
  const bool last = path.row == 3;
  auto bottom = std::make_shared<ui::View>(last ? ui::Rect(0, 43.5, w, 0.5) : ui::Rect(20, 43.5, w - 20, 0.5));
  bottom->setBackgroundColor(kAboutLineColor);
  cell->addSubview(bottom);
  if (path.row == 0) {
    auto top = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0.5));
    top->setBackgroundColor(kAboutLineColor);
    cell->addSubview(top);
  }
  return cell;
}

void AboutController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, false);
  const int32_t edition = ConfigService::sharedInstance().getAppType();
  ui::ViewControllerRef target;
  // Tested first, because the feedback row also lies within the 0 to 3 range of the static pages.
  if (path.row == kFeedbackRow) {
    auto web = screenFromInterfaceFile<WebController>();
    if (web) {
      web->setUrl(feedbackUrl());
      web->setTitStr(kFeedbackTitle);
      // The web screen shows its title when the page has loaded; the form's title is known now, so
      // the bar is not blank while the page loads (or when it cannot).
      web->setTitle(kFeedbackTitle);
    }
    target = web;
  } else if (path.row >= 0 && path.row < 4) {
    auto page = screenFromInterfaceFile<SingleWebController>();
    if (page) {
      page->setCatid(catidFor(path.row));
      // Without an id for this edition the page is still opened, with its category id alone.
      if (auto id = pageIdFor(edition, path.row)) page->setSingleId(*id);
    }
    target = page;
  }
  if (target && navigationController()) navigationController()->pushViewController(target, true);
}

TVAPP_INTERFACE_REGISTRATIONS(AboutController) {
  ui::Nib::registerBuilder(AboutController::kInterfaceFile, buildAbout);
  registerScreen<AboutController>();
}
