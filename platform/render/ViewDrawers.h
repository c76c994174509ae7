#pragma once

#include "platform/render/Canvas.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace media {
struct VideoFrame;
}

namespace render {

class ViewRenderer;

// What a drawer gets: the canvas, already placed in the view's bounds coordinates (the bounds
// origin, a scroll offset, applied; clip and opacity set), and the renderer drawing the tree.
struct DrawContext {
  Canvas& canvas;
  const ViewRenderer& renderer;
};

// How one class of views draws what is its own. The walker draws what every view has (shadow,
// background colour, corner radius, border, clipping, alpha, transform) and the subviews; a drawer
// adds `content` after the background and before the subviews, and `overlay` after the subviews.
// Both draw in the view's bounds (view.bounds()) and only read the view.
struct ViewDrawer {
  std::function<void(const ui::View&, DrawContext&)> content;
  std::function<void(const ui::View&, DrawContext&)> overlay;
};

// The drawers by view class. A view is drawn by the drawer of the most derived registered class it
// belongs to, so an application's subclass of a label draws as a label, and a table view registered
// after the scroll view draws as a table view while other scroll views keep the scroll view's
// drawer. A view no drawer knows (a plain view) draws its layer and subviews only.
//
// Register before drawing (at start-up); lookups may then run on several threads.
class ViewDrawers {
 public:
  // The drawers the renderer uses, with those of the platform's views already in.
  static ViewDrawers& shared();
  // An empty set (tests).
  ViewDrawers() = default;

  // Adds (or replaces) the drawer of class T (a ui::View or a class derived from it).
  template <class T>
  void add(std::function<void(const T&, DrawContext&)> content,
           std::function<void(const T&, DrawContext&)> overlay = {}) {
    static_assert(std::is_base_of_v<ui::View, T>, "drawers draw views");
    Entry entry{std::type_index(typeid(T)), &typeid(T), {}, nullptr};
    if (content)
      entry.drawer.content = [content](const ui::View& v, DrawContext& c) { content(static_cast<const T&>(v), c); };
    if (overlay)
      entry.drawer.overlay = [overlay](const ui::View& v, DrawContext& c) { overlay(static_cast<const T&>(v), c); };
    entry.matches = [](const ui::View& v) { return dynamic_cast<const T*>(&v) != nullptr; };
    insert(std::move(entry));
  }
  // Removes the drawer of class T; its views draw as their nearest registered base class.
  template <class T>
  void remove() {
    erase(std::type_index(typeid(T)));
  }

  // The drawer for a view; null when none of its classes has one.
  const ViewDrawer* find(const ui::View& view) const;
  size_t size() const;

 private:
  struct Entry {
    std::type_index type;
    const std::type_info* info;
    ViewDrawer drawer;
    std::function<bool(const ui::View&)> matches;
  };
  void insert(Entry entry);
  void erase(std::type_index type);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<const Entry>> entries_;
  // Dynamic class → chosen entry (null: none), filled on first use.
  mutable std::unordered_map<std::type_index, std::shared_ptr<const Entry>> chosen_;
};

// Puts the drawers of the platform's own views (labels, buttons, image views, text inputs,
// switches, sliders, page controls, activity indicators, navigation bars, toolbars) into a set.
void addPlatformDrawers(ViewDrawers& drawers);
// Puts the web view's drawer (the page its page side has read) into a set.
void addWebViewDrawer(ViewDrawers& drawers);
// The drawer of media player layers (their current picture).
void addPlayerLayerDrawer(ViewDrawers& drawers);

// Draws a video picture (a player's or a camera's, RGBA) scaled into `rect`. Its pixels go to the
// canvas as they are; a picture drawn again (a screen redrawn while the picture stays) reuses them.
void drawVideoFrame(Canvas& canvas, const std::shared_ptr<const media::VideoFrame>& frame, const ui::Rect& rect);

}  // namespace render
