#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

#include <cstdint>
#include <memory>
#include <string>

// An information row of the store item page: an icon, a title and a text of any length.
class StoreDetailCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "StoreDetailCell";
  // The row's height above and below its text.
  static constexpr double kChromeHeight = 51;

  using ui::TableViewCell::TableViewCell;

  // The width the row's text view draws its text at (its frame's; the view's insets lie inside).
  static double contentTextWidth();

  void updateCell(const ui::ImageRef& image, const std::string& title, const std::string& content, int64_t height);
  // Gives the text view the content in the 16 pt system font with the line spacing, scrolling and
  // editing off, in dark grey.
  static void styleForTextView(ui::TextView& textView, int64_t lineSpacing, const std::string& content);

  std::shared_ptr<ui::ImageView> imgView;
  std::shared_ptr<ui::Label> titLabel, contentLabel;
  std::shared_ptr<ui::TextView> contentTextView;
  double contentTextViewHeightConstraint = 0;
  double contentHeightConstraint = 0;
};
