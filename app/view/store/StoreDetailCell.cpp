/*
 * Lays out and fills one information row: an icon and a title above a text view as tall as the
 * caller's row height allows. The registered builder creates the parts at fixed places, and
 * updateCell then sets their content, styles the text through styleForTextView and resizes the
 * text view. The caller must pass the full row height, not the height of the text.
 */
#include "view/store/StoreDetailCell.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

const ui::Color kDetailTextColor = ui::Color::rgb255(70, 70, 70);
constexpr double kDetailFontSize = 16;

// The interface file: the icon and title on one line, the text under them across the row.
ui::Nib::Objects buildStoreDetailCell(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<StoreDetailCell>(ui::TableViewCellStyle::Default, StoreDetailCell::kInterfaceFile);
  // 71 is the 41 above the text, a text of 20 and 10 below it, so kChromeHeight of 51 plus 20.
  cell->setFrame(ui::Rect(0, 0, width, 71));
  cell->imgView = std::make_shared<ui::ImageView>(ui::Rect(10, 12, 20, 20));
  cell->titLabel = std::make_shared<ui::Label>(ui::Rect(38, 12, width - 48, 20));
  cell->titLabel->setFont(ui::Font::boldSystemFont(15));
  cell->titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  cell->contentLabel = std::make_shared<ui::Label>(ui::Rect(10, 41, width - 20, 0));
  cell->contentLabel->setHidden(true);
  cell->contentTextView = std::make_shared<ui::TextView>(ui::Rect(10, 41, StoreDetailCell::contentTextWidth(), 20));
  for (ui::ViewRef v :
       std::initializer_list<ui::ViewRef>{cell->imgView, cell->titLabel, cell->contentLabel, cell->contentTextView})
    cell->contentView().addSubview(v);
  return {cell};
}

}  // namespace

double StoreDetailCell::contentTextWidth() { return ui::Screen::mainBounds().width() - 20; }

void StoreDetailCell::updateCell(const ui::ImageRef& image, const std::string& title, const std::string& content,
                                 int64_t height) {
  if (imgView) imgView->setImage(image);
  if (titLabel) titLabel->setText(title);
  // A row height of 111 leaves 111 - 51 = 60 for the text, which then runs from 41 to 101 and
  // keeps 10 free below.
  contentTextViewHeightConstraint = static_cast<double>(height) - kChromeHeight;
  if (!contentTextView) return;
  styleForTextView(*contentTextView, 6, content);
  ui::Rect frame = contentTextView->frame();
  contentTextView->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), contentTextViewHeightConstraint));
}

void StoreDetailCell::styleForTextView(ui::TextView& textView, int64_t lineSpacing, const std::string& content) {
  textView.setText(content);
  ui::AttributedString text(content);
  text.addFont(ui::Font::systemFont(kDetailFontSize), 0, text.length());
  text.setLineSpacing(static_cast<double>(lineSpacing));
  textView.setAttributedText(text);
  textView.setScrollEnabled(false);
  textView.setEditable(false);
  // Set last, over the attributed text, which carries a font and a line spacing but no colour.
  textView.setTextColor(kDetailTextColor);
}

TVAPP_INTERFACE_REGISTRATIONS(StoreDetailCell) {
  ui::Nib::registerBuilder(StoreDetailCell::kInterfaceFile, buildStoreDetailCell);
}
