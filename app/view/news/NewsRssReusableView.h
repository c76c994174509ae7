#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/ReusableView.h"

#include <memory>

// The section header of the subscription editor: a title between two hairlines.
class NewsRssReusableView : public ui::ReusableView {
 public:
  static constexpr const char* kInterfaceFile = "NewsRssReusableView";

  std::shared_ptr<ui::Label> titleLabel, topLine, bottomLine;

  // The title; `isHiddenBack` gives a clear background without lines.
  void updateReusableView(const ui::AttributedString& text, bool isHiddenBack);
};
