#pragma once

#include <string>

// A banner as the carousels show it: a picture address and a title. The list models of the
// screens that show banners answer these.
class SlideItem {
 public:
  virtual ~SlideItem() = default;
  virtual std::string thumb() const = 0;
  virtual std::string title() const = 0;
};
