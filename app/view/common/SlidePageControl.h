#pragma once

#include "platform/ui/Control.h"

#include <memory>
#include <string>

// The banner's dots: right-aligned 7-pt dots 9 pt apart, the current one in the selected picture.
class SlidePageControl : public ui::Control {
 public:
  static constexpr int64_t kDotTagBase = 10000000;

  static std::shared_ptr<SlidePageControl> initWithFrame(const ui::Rect& frame);

  void setNumber(int64_t number);
  void setPage(int64_t page);
  void setSelectImageNamed(const std::string& name);
  int64_t index() const { return index_; }
  int64_t number() const { return number_; }
  bool selectIsBlue() const { return selectIsBlue_; }
  void setSelectIsBlue(bool blue) { selectIsBlue_ = blue; }
  // The picture name of the selected dot.
  std::string selectedImageName() const;

 private:
  int64_t number_ = 0, index_ = 0;
  bool selectIsBlue_ = false;
  std::string imageNamed_;
};
