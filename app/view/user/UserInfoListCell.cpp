/*
 * Builds a profile row in code and registers the builder under the cell's interface name, which is
 * how load() obtains a cell from ui::Nib. The layout is computed once from the main screen's
 * width, with a fixed height; awakeFromNib then thins the separator, and updateCell fills in the
 * contents. Registration has to come before the first load(). The methods check each view for null
 * before touching it, so a cell made without the builder is tolerated.
 */
#include "view/user/UserInfoListCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kInfoCellRowHeight = 44;

ui::Nib::Objects buildUserInfoListCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  const double h = kInfoCellRowHeight;
  auto cell = std::make_shared<UserInfoListCell>();
  cell->setFrame(ui::Rect(0, 0, w, h));
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  cell->imgView = std::make_shared<ui::ImageView>(ui::Rect(15, 11, 22, 22));
  cell->titLabel = std::make_shared<ui::Label>(ui::Rect(47, 0, 90, h));
  cell->titLabel->setFont(ui::Font::systemFont(15));
  cell->titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  // Starts where the title ends (47 + 90 = 137) and stops 80 short of the right edge, 5 before the
  // edit hint. On a screen 375 wide the value spans 137 to 295, the hint 300 to 340 and the arrow
  // 345 to 359.
  cell->valueDesLabel = std::make_shared<ui::Label>(ui::Rect(137, 0, w - 137 - 80, h));
  cell->valueDesLabel->setFont(ui::Font::systemFont(14));
  cell->valueDesLabel->setTextColor(ui::Color::rgb255(136, 136, 136));
  cell->eidtDesLabel = std::make_shared<ui::Label>(ui::Rect(w - 75, 0, 40, h));
  cell->eidtDesLabel->setText(UserInfoListCell::kEditHint);
  cell->eidtDesLabel->setFont(ui::Font::systemFont(13));
  cell->eidtDesLabel->setTextColor(ui::Color::rgb255(153, 153, 153));
  cell->eidtDesLabel->setTextAlignment(ui::TextAlignment::Right);
  cell->arView = std::make_shared<ui::ImageView>(ui::Rect(w - 30, 15, 14, 14));
  cell->arView->setImage(ui::Image::named("uc_arrow_right"));
  cell->line = std::make_shared<ui::View>(ui::Rect(15, h - 1, w - 15, 1));
  cell->line->setBackgroundColor(ui::Color::rgb255(232, 232, 232));
  // The element type is spelled out because the views are of different classes, and a bare braced
  // list of mixed pointer types would not deduce one.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           cell->imgView, cell->titLabel, cell->valueDesLabel, cell->eidtDesLabel, cell->arView, cell->line})
    content.addSubview(v);
  return {cell};
}

}  // namespace

std::shared_ptr<UserInfoListCell> UserInfoListCell::load() {
  return ui::Nib::loadFirst<UserInfoListCell>(kInterfaceFile);
}

void UserInfoListCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // Replaces the default of 1 before the frame below uses it: the separator moves from y 43,
  // height 1, to y 43.5, height 0.5, so its bottom edge stays at 44.
  lineHeightConstraint = 0.5;
  if (line) {
    ui::Rect f = line->frame();
    line->setFrame(ui::Rect(f.x(), kInfoCellRowHeight - lineHeightConstraint, f.width(), lineHeightConstraint));
  }
}

void UserInfoListCell::updateCell(const ui::ImageRef& image, const std::string& title, const std::string& valueDes,
                                  bool isShowEditDes) {
  if (imgView) imgView->setImage(image);
  if (titLabel) titLabel->setText(title);
  if (valueDesLabel) valueDesLabel->setText(valueDes);
  // Hint and arrow are set on every call, shown or hidden, so a cell filled a second time does not
  // keep its earlier state. Hiding them does not widen the value label.
  if (eidtDesLabel) eidtDesLabel->setHidden(!isShowEditDes);
  if (arView) arView->setHidden(!isShowEditDes);
}

void UserInfoListCell::hiddenSepLine() {
  // updateCell leaves the separator alone, so it stays hidden when the cell is filled again.
  if (line) line->setHidden(true);
}

TVAPP_INTERFACE_REGISTRATIONS(UserInfoListCell) {
  ui::Nib::registerBuilder(UserInfoListCell::kInterfaceFile, buildUserInfoListCell);
}
