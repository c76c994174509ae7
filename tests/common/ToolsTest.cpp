/*
 * Checks the small view helpers one by one: frame arithmetic, bar button sizing, colour parsing,
 * text measuring, finding the current screen, the keyboard bar and single-colour images. Most
 * tests build a view or call a helper directly and compare exact numbers. Those that need a window
 * create a UiSandbox first, since the helper looks at the application's windows or the bar takes
 * the screen's width. Layout numbers rest on the test fonts, in which an ideograph is as wide as
 * the point size.
 */
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "support/UiSandbox.h"
#include "view/common/CustomView.h"
#include "view/common/HexColor.h"
#include "view/common/ViewGeometry.h"
#include "view/common/ViewTool.h"

#include <gtest/gtest.h>

using testing_support::UiSandbox;
using ui::Rect;

TEST(ViewGeometry, SettersKeepWhatTheyDoNotName) {
  ui::View v(Rect(10, 20, 30, 40));
  // The edges are derived from the frame: 10 + 30 = 40 on the right and 20 + 40 = 60 at the
  // bottom.
  EXPECT_EQ(right(v), 40);
  EXPECT_EQ(bottom(v), 60);
  EXPECT_EQ(topRight(v), (ui::Point{40, 20}));
  EXPECT_EQ(bottomLeft(v), (ui::Point{10, 60}));
  EXPECT_EQ(bottomRight(v), (ui::Point{40, 60}));
  // Setting an edge moves the view and keeps its size, so x becomes 100 - 30 = 70.
  setRight(v, 100);
  EXPECT_EQ(v.frame(), Rect(70, 20, 30, 40));
  setBottom(v, 100);
  EXPECT_EQ(v.frame(), Rect(70, 60, 30, 40));
  setWidth(v, 50);
  setTop(v, 0);
  EXPECT_EQ(v.frame(), Rect(70, 0, 50, 40));
  // A move may take the origin below zero; nothing clamps the -5.
  moveBy(v, {5, -5});
  EXPECT_EQ(v.frame(), Rect(75, -5, 50, 40));
  // Only the size is multiplied, 50 by 40 becoming 100 by 80. The origin stays, so the view grows
  // to the right and downwards.
  scaleBy(v, 2);
  EXPECT_EQ(v.frame(), Rect(75, -5, 100, 80));
  setOrigin(v, {0, 0});
  setSize(v, {1, 2});
  EXPECT_EQ(v.frame(), Rect(0, 0, 1, 2));
}

TEST(ViewGeometry, FitInSizeShrinksButNeverEnlarges) {
  struct Case {
    Rect from;
    ui::Size box;
    ui::Size expected;
  };
  // A side that is too long shrinks the other in proportion: 200 by 200 first fits the width as
  // 100 by 100, then the height as 50 by 50. 400 by 100 becomes 100 by 25. A zero width stays zero
  // while the height still drops to 50, and a view that already fits is unchanged.
  for (auto c : std::vector<Case>{{Rect(5, 5, 200, 200), {100, 50}, {50, 50}},
                                  {Rect(5, 5, 40, 20), {100, 50}, {40, 20}},
                                  {Rect(5, 5, 0, 80), {100, 50}, {0, 50}},
                                  {Rect(0, 0, 400, 100), {100, 50}, {100, 25}},
                                  {Rect(0, 0, 100, 10), {100, 50}, {100, 10}}}) {
    ui::View v(c.from);
    fitInSize(v, c.box);
    EXPECT_EQ(v.frame().size, c.expected) << ui::toString(c.from);
    // Only the size may change; the view is not centred in the box.
    EXPECT_EQ(v.frame().origin, c.from.origin);
  }
}

TEST(CustomView, BarItemsSizeByTitleOrGivenSize) {
  int taps = 0;
  // The action counts through a reference to the local above, so the buttons must not fire after
  // this test returns.
  auto action = [&](ui::Control*, const ui::Event*) { ++taps; };
  auto titled = customBarBtnWithNormalImageName("nav_btn", "nav_btn_on", "编辑", 80, 60, nullptr, action);
  auto* button = dynamic_cast<ui::Button*>(titled->customView().get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->frame(), Rect(0, 0, 30, 25));  // two 15-pt ideographs; the given size is ignored
  EXPECT_EQ(button->titleLabel().font(), ui::Font::named("Arial", 15));
  EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal)->name(), "nav_btn");
  EXPECT_EQ(button->backgroundImageForState(ui::ControlStateHighlighted)->name(), "nav_btn_on");
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(taps, 1);
  // This overload takes no size, and without a title the button falls back to 25 by 25.
  auto plain = customBarBtnWithNormalImageName("share", std::nullopt, std::nullopt, nullptr, action);
  EXPECT_EQ(plain->customView()->frame(), Rect(0, 0, 25, 25));
  // The given size counts only when there is no title. With no picture name either, the button has
  // no background image.
  auto sized = customBarBtnWithNormalImageName(std::nullopt, std::nullopt, std::nullopt, 40, 30, nullptr, action);
  EXPECT_EQ(sized->customView()->frame(), Rect(0, 0, 40, 30));
  EXPECT_EQ(dynamic_cast<ui::Button*>(sized->customView().get())->backgroundImageForState(ui::ControlStateNormal),
            nullptr);
}

TEST(HexColor, ReadsPairsAsComponents) {
  EXPECT_EQ(hexColor("FF0000"), ui::Color(1, 0, 0, 1));
  // Upper and lower case may be mixed: 2a is 42, 2D is 45 and 1e is 30.
  EXPECT_EQ(hexColor("2a2D1e"), ui::Color::rgb255(42, 45, 30));
  EXPECT_EQ(hexColor("ZZ8000"), ui::Color::rgb255(0, 128, 0));  // a pair that is not hexadecimal reads as 0
  // Pairs missing from a short string read as 0, which leaves pure red here; alpha is 1 in any
  // case.
  EXPECT_EQ(hexColor("FF"), ui::Color(1, 0, 0, 1));
  // The colour differs from run to run, so only what holds for every draw is checked: full opacity
  // and a component within 0 to 1.
  auto random = randomColor();
  EXPECT_EQ(random.alpha, 1);
  EXPECT_GE(random.red, 0);
  EXPECT_LE(random.red, 1);
}

// The text is cut at the last underscore only, so "a_b_c" gives "a_b". Without an underscore it
// comes back whole, and the empty text stays empty.
TEST(ViewTool, ParentPath) {
  for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"a_b_c", "a_b"}, {"a", "a"}, {"a_", "a"}, {"", ""}, {"news_local_12", "news_local"}})
    EXPECT_EQ(ViewTool::parentPath(in), out) << in;
}

TEST(ViewTool, TextMeasures) {
  ui::Font f = ui::Font::systemFont(10);
  // A 25-point width holds two 10-point ideographs, so four of them need two lines of 12 points
  // each.
  EXPECT_FLOAT_EQ(ViewTool::heightNSString("一二三四", 25, f), 24);
  EXPECT_FLOAT_EQ(ViewTool::widthNSString("一二三四", 12, f), 40);
  auto textView = std::make_shared<ui::TextView>(Rect(0, 0, 100, 10));
  textView->setText("一二三四五六七八九十");
  // The height comes from the text view's own ten characters, not from the string passed first.
  // The call also changes the view, as the checks after it show: scrolling and editing go off, and
  // colour and line spacing are set.
  float h = ViewTool::heightNSString("ignored", textView.get(), 6, ui::Font::systemFont(16), ui::Color::white(0.5), 90);
  // 16-pt ideographs: 5 per 80-pt line, so two lines of 19.2 pt, 6 pt apart, plus 8 + 8 insets.
  EXPECT_FLOAT_EQ(h, static_cast<float>(2 * 19.2 + 6 + 16));
  EXPECT_FALSE(textView->isScrollEnabled());
  EXPECT_FALSE(textView->isEditableForTesting());
  EXPECT_EQ(textView->textColor(), ui::Color::white(0.5));
  EXPECT_EQ(textView->attributedText()->lineSpacing(), 6);
}

TEST(ViewTool, FindsScreens) {
  UiSandbox sandbox;
  EXPECT_EQ(ViewTool::getCurrentViewController(), nullptr);  // an empty window: its root, none
  auto screen = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(screen);
  sandbox.window->setRootViewController(nav);
  auto deep = std::make_shared<ui::View>();
  auto deeper = std::make_shared<ui::View>();
  screen->view()->addSubview(deep);
  deep->addSubview(deeper);
  // The search climbs through the superviews to the nearest controller.
  EXPECT_EQ(ViewTool::viewController(deeper.get()), screen.get());
  // For a screen's own view the answer is the controller above it, here the navigation, not the
  // screen itself.
  EXPECT_EQ(ViewTool::viewController(screen->view()), nav.get());
  // The result is the window's root controller; the screen on top inside the navigation is not
  // looked up.
  EXPECT_EQ(ViewTool::getCurrentViewController(), nav.get());
  // Windows above the normal level are passed over.
  auto alertWindow = std::make_shared<ui::Window>();
  alertWindow->setWindowLevel(ui::kWindowLevelAlert);
  alertWindow->setRootViewController(std::make_shared<ui::ViewController>());
  // The alert window is now the key window and has a root of its own, yet the answer must stay the
  // navigation.
  alertWindow->makeKeyAndVisible();
  EXPECT_EQ(ViewTool::getCurrentViewController(), nav.get());
}

TEST(ViewTool, KeyboardBarWithDoneButton) {
  UiSandbox sandbox;
  auto field = std::make_shared<ui::TextField>(Rect(0, 100, 200, 30));
  int done = 0;
  ViewTool::addKeyBoardCloseControl(field.get(), [&] { ++done; });
  auto bar = field->inputAccessoryView();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->frame(), Rect(0, 0, 375, 30));
  // Exactly one subview has to be there before the next line takes the first.
  ASSERT_EQ(bar->subviews().size(), 1u);
  auto* button = dynamic_cast<ui::Button*>(bar->subviews()[0].get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->currentTitle(), "完成");
  EXPECT_EQ(button->currentTitleColor(), ui::Color::rgb255(0, 121, 255));
  EXPECT_DOUBLE_EQ(button->frame().maxX(), 375 - ui::Toolbar::kMargin);  // at the right end
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(done, 1);
  // A plain view has no input bar to set, so the call only has to return.
  ui::View other;
  ViewTool::addKeyBoardCloseControl(&other, [] {});  // other views are left alone
}

TEST(ViewTool, ImageFromColour) {
  auto image = ViewTool::imageFromColor(ui::Color::rgb255(255, 0, 0), {3, 2});
  EXPECT_EQ(image->pixelWidth(), 3);
  EXPECT_EQ(image->pixelHeight(), 2);
  // These are the first pixel's bytes in the order red, green, blue, alpha; the last one shows
  // that the picture is opaque.
  EXPECT_EQ(image->rgba()[0], 255);
  EXPECT_EQ(image->rgba()[1], 0);
  EXPECT_EQ(image->rgba()[3], 255);
}
