#pragma once

// Told by the live report's tabs how far their list has scrolled (the vertical content offset in
// points), so the page can collapse its header.
class GraphicLiveDelegate {
 public:
  virtual ~GraphicLiveDelegate() = default;
  virtual void didScroll(double offsetY) = 0;
};
