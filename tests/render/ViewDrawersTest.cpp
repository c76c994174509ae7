#include "platform/render/ViewDrawers.h"

#include "platform/render/ViewRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>

using render::Canvas;
using render::Color;
using render::DrawContext;
using render::ViewDrawers;

namespace {

// Classes as the application and the next platform views add them.
class TitleLabel : public ui::Label {};
class PageView : public ui::View {};
class ListView : public PageView {};
class ListCell : public ui::View {};

std::string who(const ViewDrawers& drawers, const ui::View& view) {
  const render::ViewDrawer* drawer = drawers.find(view);
  if (!drawer || !drawer->content) return "none";
  Canvas canvas(1, 1, 1);
  render::ViewRenderer renderer;
  DrawContext context{canvas, renderer};
  // Each test drawer paints the pixel in a colour of its own.
  drawer->content(view, context);
  Color c = canvas.pixel(0, 0);
  if (c.isCloseForTesting(Color::rgb8(255, 0, 0))) return "red";
  if (c.isCloseForTesting(Color::rgb8(0, 255, 0))) return "green";
  if (c.isCloseForTesting(Color::rgb8(0, 0, 255))) return "blue";
  return "other";
}

void fill(const Color& color, DrawContext& context) { context.canvas.fillRect(ui::Rect(0, 0, 1, 1), color); }

}  // namespace

TEST(ViewDrawersTest, MostDerivedRegisteredClassDrawsWhateverTheOrder) {
  for (bool baseFirst : {true, false}) {
    ViewDrawers drawers;
    auto page = [](const PageView&, DrawContext& c) { fill(Color::rgb8(255, 0, 0), c); };
    auto list = [](const ListView&, DrawContext& c) { fill(Color::rgb8(0, 255, 0), c); };
    if (baseFirst) {
      drawers.add<PageView>(page);
      drawers.add<ListView>(list);
    } else {
      drawers.add<ListView>(list);
      drawers.add<PageView>(page);
    }
    drawers.add<ui::Label>([](const ui::Label&, DrawContext& c) { fill(Color::rgb8(0, 0, 255), c); });

    EXPECT_EQ(who(drawers, PageView()), "red") << baseFirst;
    EXPECT_EQ(who(drawers, ListView()), "green") << baseFirst;
    EXPECT_EQ(who(drawers, TitleLabel()), "blue") << baseFirst;  // an application's label subclass
    EXPECT_EQ(who(drawers, ListCell()), "none") << baseFirst;    // a plain view: layer and subviews only
    EXPECT_EQ(who(drawers, ui::View()), "none") << baseFirst;

    // Removing a class's drawer hands its views to the base class's drawer.
    drawers.remove<ListView>();
    EXPECT_EQ(who(drawers, ListView()), "red") << baseFirst;
    EXPECT_EQ(drawers.size(), 2u);
  }
}

TEST(ViewDrawersTest, AddingAgainReplacesTheDrawer) {
  ViewDrawers drawers;
  drawers.add<PageView>([](const PageView&, DrawContext& c) { fill(Color::rgb8(255, 0, 0), c); });
  EXPECT_EQ(who(drawers, ListView()), "red");
  drawers.add<PageView>([](const PageView&, DrawContext& c) { fill(Color::rgb8(0, 255, 0), c); });
  EXPECT_EQ(who(drawers, ListView()), "green");
  EXPECT_EQ(drawers.size(), 1u);
}

TEST(ViewDrawersTest, RendererUsesItsDrawersAroundTheSubviews) {
  // A view class the platform does not know gets a drawer: content under its subviews, overlay over
  // them, both in the view's bounds coordinates (here scrolled by 10 points).
  ViewDrawers drawers;
  render::addPlatformDrawers(drawers);
  drawers.add<PageView>(
      [](const PageView& v, DrawContext& c) { c.canvas.fillRect(v.bounds(), Color::rgb8(255, 0, 0)); },
      [](const PageView&, DrawContext& c) { c.canvas.fillRect(ui::Rect(0, 10, 10, 10), Color::rgb8(0, 255, 0)); });
  auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 100, 100));
  auto page = std::make_shared<PageView>();
  page->setFrame(ui::Rect(10, 10, 50, 50));
  page->setBounds(ui::Rect(0, 10, 50, 50));
  auto child = ui::View::make(ui::Rect(20, 10, 10, 10));
  child->setBackgroundColor(ui::Color::rgba(0, 0, 1));
  page->addSubview(child);
  window->addSubview(page);

  Canvas canvas(100, 100, 1);
  render::ViewRenderer(render::RenderOptions{}, drawers).drawView(*window, canvas, true);
  EXPECT_TRUE(canvas.pixelAtPointForTesting(45, 45).isCloseForTesting(Color::rgb8(255, 0, 0)));
  EXPECT_TRUE(
      canvas.pixelAtPointForTesting(35, 15).isCloseForTesting(Color::rgb8(0, 0, 255)));  // child at content y 10 = top
  EXPECT_TRUE(
      canvas.pixelAtPointForTesting(15, 15).isCloseForTesting(Color::rgb8(0, 255, 0)));  // overlay over the content
  EXPECT_TRUE(canvas.pixelAtPointForTesting(5, 5).isClear());
}
