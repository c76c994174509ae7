#pragma once

#include "lib/DataCenter/ContentModel.h"
#include "view/common/SlideItem.h"

#include <memory>
#include <string>

// A content item as a banner shows it: its picture and its title.
class ContentSlide final : public SlideItem {
 public:
  explicit ContentSlide(std::shared_ptr<ContentModel> item) : item_(std::move(item)) {}
  std::string thumb() const override { return item_->thumb.value_or(""); }
  std::string title() const override { return item_->title.value_or(""); }

 private:
  std::shared_ptr<ContentModel> item_;
};
