/*
 * Shows how much space the cached pictures take, clears them on request and stores the mobile-data
 * switch. The builder for the interface file makes the rows by hand, puts the label and the switch
 * into the page's public members and wires both controls to its methods. Once the view has loaded,
 * loadCache fills the two controls; clearing runs it again, so the figure shown is measured anew
 * rather than assumed to be zero. Folder scan and clearing share isCachedPicture, so both agree on
 * what counts as a picture.
 */
#include "view/user/SettingController.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenRegistration.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int64_t kCacheKilobyte = 1024;
constexpr int64_t kCacheMegabyte = 1024 * 1024;

// Frames given here are relative to the row the label is added to, not to the screen.
std::shared_ptr<ui::Label> settingText(const ui::Rect& frame, const std::string& text, double size,
                                       const ui::Color& colour) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::systemFont(size));
  label->setTextColor(colour);
  return label;
}

// The interface file: a cache row with its size and the clear button, and the mobile-data row
// with its switch.
ui::Nib::Objects buildSettings(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  const ui::Color textColour = ui::Color::rgb255(85, 85, 85);
  auto cacheRow = std::make_shared<ui::View>(ui::Rect(0, 20, w, 44));
  cacheRow->setBackgroundColor(ui::Color::white());
  cacheRow->addSubview(settingText(ui::Rect(20, 0, 110, 44), "图片缓存", 16, textColour));
  // Starts empty and is filled by loadCache. On a 375-point screen it is 135 wide and ends at 265,
  // ten points before the clear button at 275.
  auto size = settingText(ui::Rect(130, 0, w - 240, 44), "", 14, ui::Color::rgb255(153, 153, 153));
  cacheRow->addSubview(size);
  auto clear = std::make_shared<ui::Button>(ui::Rect(w - 100, 7, 80, 30));
  clear->setTitle(std::string("清除缓存"), ui::ControlStateNormal);
  clear->titleLabel().setFont(ui::Font::systemFont(14));
  clear->setTitleColor(ui::Color::rgb255(230, 74, 70), ui::ControlStateNormal);
  clear->layer().cornerRadius = 4;
  clear->layer().borderWidth = 0.5;
  clear->layer().borderColor = ui::Color::rgb255(230, 74, 70);
  cacheRow->addSubview(clear);
  auto wwanRow = std::make_shared<ui::View>(ui::Rect(0, 84, w, 44));
  wwanRow->setBackgroundColor(ui::Color::white());
  wwanRow->addSubview(settingText(ui::Rect(20, 0, w - 100, 44), "2G/3G/4G网络下不加载图片", 16, textColour));
  auto toggle = std::make_shared<ui::Switch>();
  // 6.5 above and below the 31-point switch centre it in the 44-point row, and w - 71 leaves 20
  // points at the right edge.
  toggle->setFrame(ui::Rect(w - 71, 6.5, 51, 31));
  wwanRow->addSubview(toggle);
  root->addSubview(cacheRow);
  root->addSubview(wwanRow);
  // The members must be set here, before loadCache runs from viewDidLoad, because loadCache skips
  // a control that is null. For an owner of another type the views are built but nothing is wired.
  if (auto* page = dynamic_cast<SettingController*>(owner)) {
    page->cacheLabel = size;
    page->switchControl = toggle;
    clear->addTarget(page, &SettingController::clearCache, ui::ControlEventTouchUpInside);
    toggle->addTarget(page, &SettingController::valueChange, ui::ControlEventValueChanged);
  }
  return {root};
}

}  // namespace

// The limit itself still counts as kilobytes: 1048576 bytes give "1024.0KB" and one byte more
// gives "1.0M". 1536 bytes give "1.5KB", an empty cache "0.0KB".
std::string SettingController::cacheSizeText(int64_t bytes) {
  char text[64];
  if (bytes <= kCacheMegabyte)
    std::snprintf(text, sizeof text, "%.1fKB", static_cast<double>(bytes) / kCacheKilobyte);
  else
    std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(bytes) / kCacheMegabyte);
  return text;
}

// Looks at the last extension only, so "a.b.jpg" counts while "a.jpeg" does not. A file named just
// ".jpg" has no extension for std::filesystem and does not count either.
bool SettingController::isCachedPicture(const std::string& fileName) {
  const std::string ext = std::filesystem::path(fileName).extension().string();
  return ext == ".jpg" || ext == ".png";
}

int64_t SettingController::cachedPictureBytes(const std::string& folder) {
  int64_t total = 0;
  std::error_code ec;
  // The error_code forms keep a missing folder from throwing: the loop then never starts and the
  // total stays 0. An error while stepping ends the loop with what was added so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isCachedPicture(it->path().filename().string())) continue;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(it->path(), sizeError);
    // An entry whose size cannot be read, for example one removed in the meantime, adds nothing
    // and does not end the scan.
    if (!sizeError) total += static_cast<int64_t>(size);
  }
  return total;
}

void SettingController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  loadCache();
}

void SettingController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

// Undoes what viewWillAppear set on the navigation bar, so the two calls must stay paired.
void SettingController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void SettingController::loadCache() {
  // The pictures of the pages' image views are held by the picture loader; the article pages'
  // pictures lie in the cache folder. Both are the picture cache a person clears here.
  if (cacheLabel)
    cacheLabel->setText(
        cacheSizeText(cachedPictureBytes(MobService::getFilePath("")) + ui::ImageLoader::shared().cachedBytes()));
  if (switchControl) switchControl->setOn(foundation::UserDefaults::standard().boolForKey(kWwanKey));
}

void SettingController::clearCache(ui::Control*) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(MobService::getFilePath(""), ec), end; !ec && it != end;
       it.increment(ec)) {
    // Sub-folders stay, whatever their name.
    if (!isCachedPicture(it->path().filename().string()) || it->is_directory(ec)) continue;
    std::error_code removeError;
    std::filesystem::remove(it->path(), removeError);
  }
  // Folder and loader are both emptied before loadCache, which adds up the two of them for the
  // label.
  ui::ImageLoader::shared().clearCache();
  AlertTool::showSuccessHUD(kClearedText);
  loadCache();
}

// The switch state is stored as it is, without inversion: on means that pictures are not loaded
// over mobile data, which is also how the row's text reads.
void SettingController::valueChange(ui::Control*) {
  if (!switchControl) return;
  auto& defaults = foundation::UserDefaults::standard();
  defaults.setBool(kWwanKey, switchControl->isOn());
  defaults.synchronize();
}

TVAPP_INTERFACE_REGISTRATIONS(SettingController) {
  // The name must be the one the constructor passes to BaseViewController, hence the shared
  // constant.
  ui::Nib::registerBuilder(SettingController::kInterfaceFile, buildSettings);
  registerScreen<SettingController>();
}
