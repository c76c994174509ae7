#pragma once

#include "view/common/ViewPagerDelegate.h"

// The pager delegate of the pages whose tab bar is white, as most of the application's are.
class WhiteTabsPagerDelegate : public ViewPagerDelegate {
 public:
  ui::Color viewPagerColorForComponent(ViewPagerController&, int64_t component, const ui::Color& color) override {
    return component == TabsView ? ui::Color::white() : color;
  }
};
