#pragma once

#include "platform/ui/Color.h"

#include <cstdint>

class ViewPagerController;

// Options, colours, a veto on tab taps and what the pager reports. Every message is optional: the
// defaults answer with the value offered and allow every tab.
class ViewPagerDelegate {
 public:
  enum Option : int64_t {
    TabHeight = 0,
    TabOffset = 1,
    TabWidth = 2,
    TabLocation = 3,
    StartFromIndexTab = 4,
    CenterCurrentTab = 5
  };
  enum Component : int64_t { Indicator = 0, TabsView = 1, Content = 2 };

  virtual ~ViewPagerDelegate() = default;
  virtual void viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t index) {}
  virtual double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) { return value; }
  virtual ui::Color viewPagerColorForComponent(ViewPagerController&, int64_t component, const ui::Color& color) {
    return color;
  }
  // The first page was dragged past its left edge.
  virtual void onDidFinishTransform(uint64_t index) {}
  virtual bool isCanActiveTab(uint64_t index) { return true; }
};
