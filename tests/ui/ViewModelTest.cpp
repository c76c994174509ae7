/*
 * Checks the ui toolkit's views, layer animations, text measuring, labels, buttons and nibs
 * through their public calls. Tests that need a window or a clock hold a UiSandbox: its window
 * roots the view tree, and advance() moves time by the given seconds, so animations end at exact
 * moments without waiting. The steps inside a test build on each other, since each one starts from
 * the tree, layer or button state the last one left. Text expectations rest on a fixed width per
 * character rather than on real glyphs, so they can be worked out by hand.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace ui;
using testing_support::UiSandbox;

namespace {
// Reads the tags in subview order, back to front, so one vector comparison checks both which
// children a view has and how they are stacked.
std::vector<int64_t> tagsOf(const View& v) {
  std::vector<int64_t> tags;
  for (auto& s : v.subviews()) tags.push_back(s->tag());
  return tags;
}
ViewRef tagged(int64_t tag, Rect frame = {}) {
  auto v = std::make_shared<View>(frame);
  v->setTag(tag);
  return v;
}
}  // namespace

// One tree goes through every operation in turn, so a wrong order at one step also upsets the
// expectations after it.
TEST(ViewTree, SubviewOrderOperations) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto a = tagged(1), b = tagged(2), c = tagged(3), d = tagged(4);
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubview(c, 0);
  EXPECT_EQ(tagsOf(*root), (std::vector<int64_t>{3, 1, 2}));
  root->insertSubviewBelow(d, b.get());
  EXPECT_EQ(tagsOf(*root), (std::vector<int64_t>{3, 1, 4, 2}));
  // From {3, 1, 4, 2}, bringing 3 to the front gives {1, 4, 2, 3}, then sending 2 to the back
  // gives {2, 1, 4, 3}. The back is index 0 and the front is the last index.
  root->bringSubviewToFront(c.get());
  root->sendSubviewToBack(b.get());
  EXPECT_EQ(tagsOf(*root), (std::vector<int64_t>{2, 1, 4, 3}));
  root->exchangeSubviews(0, 1);
  EXPECT_EQ(tagsOf(*root), (std::vector<int64_t>{1, 2, 4, 3}));
  root->addSubview(a);  // already there: goes to the front
  EXPECT_EQ(tagsOf(*root), (std::vector<int64_t>{2, 4, 3, 1}));
  d->removeFromSuperview();
  EXPECT_EQ(d->superview(), nullptr);
  EXPECT_EQ(tagsOf(*root), (std::vector<int64_t>{2, 3, 1}));
  // Moving a view to another parent takes it from the first.
  b->addSubview(a);
  EXPECT_EQ(tagsOf(*root), (std::vector<int64_t>{2, 3}));
  // View 1 now sits inside view 2, so finding it from the root proves that the search goes below
  // direct children.
  EXPECT_EQ(root->viewWithTag(1), a.get());     // recursive, depth-first
  // The root was never given a tag, so this also relies on 0 being the default. The tagged() views
  // use 1 to 4 to stay clear of it.
  EXPECT_EQ(root->viewWithTag(0), root.get());  // the view itself first
  EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST(ViewTree, AutoresizingFollowsTheSuperview) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 480));
  auto fill = std::make_shared<View>(Rect(0, 64, 320, 416));
  fill->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  auto pinnedRight = std::make_shared<View>(Rect(270, 10, 40, 40));
  pinnedRight->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
  auto fixed = std::make_shared<View>(Rect(10, 10, 40, 40));
  root->addSubview(fill);
  root->addSubview(pinnedRight);
  root->addSubview(fixed);
  // The superview grows by 55 in width and 187 in height. The flexible size takes both (320 + 55 =
  // 375, 416 + 187 = 603), the flexible left margin takes the width as an offset (270 + 55 = 325),
  // and the view with no mask keeps its frame. The children must be added before this call,
  // because it is the change of size that moves them.
  root->setFrame(Rect(0, 0, 375, 667));
  EXPECT_EQ(fill->frame(), Rect(0, 64, 375, 603));
  EXPECT_EQ(pinnedRight->frame(), Rect(325, 10, 40, 40));
  EXPECT_EQ(fixed->frame(), Rect(10, 10, 40, 40));
}

TEST(ViewTree, CoordinatesAndHitTesting) {
  UiSandbox sandbox;
  auto panel = std::make_shared<View>(Rect(20, 100, 200, 200));
  auto inner = std::make_shared<View>(Rect(10, 10, 50, 50));
  auto label = std::make_shared<Label>(Rect(100, 10, 50, 20));
  panel->addSubview(inner);
  panel->addSubview(label);
  sandbox.window->addSubview(panel);
  // A null view stands for window coordinates. The origins add up on the way out: 5 + 10 + 20 = 35
  // across and 5 + 10 + 100 = 115 down. The next check runs the same sum backwards.
  EXPECT_EQ(inner->convertPointToView({5, 5}, nullptr), (Point{35, 115}));
  EXPECT_EQ(inner->convertPointFromView({35, 115}, nullptr), (Point{5, 5}));
  EXPECT_EQ(sandbox.window->hitTest({35, 115}, nullptr), inner.get());
  // Labels are not touchable: the panel takes the touch.
  EXPECT_EQ(sandbox.window->hitTest({125, 115}, nullptr), panel.get());
  inner->setHidden(true);
  EXPECT_EQ(sandbox.window->hitTest({35, 115}, nullptr), panel.get());
  // The view has to be visible again before interaction is switched off, or the hidden state alone
  // would explain why the panel is hit.
  inner->setHidden(false);
  inner->setUserInteractionEnabled(false);
  EXPECT_EQ(sandbox.window->hitTest({35, 115}, nullptr), panel.get());
}

TEST(ViewTree, FirstResponderEndsWithEditingAndRemoval) {
  UiSandbox sandbox;
  auto panel = std::make_shared<View>(Rect(0, 0, 200, 200));
  auto field = std::make_shared<TextField>(Rect(10, 10, 100, 30));
  panel->addSubview(field);
  sandbox.window->addSubview(panel);
  EXPECT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(panel->findFirstResponder(), field.get());
  EXPECT_TRUE(panel->endEditing(true));
  EXPECT_FALSE(field->isFirstResponder());
  // Editing has just ended, so the field takes the focus again to give the removal something to
  // end. It is the panel that leaves the window, so the rule has to reach responders deeper in the
  // removed subtree.
  field->becomeFirstResponder();
  panel->removeFromSuperview();
  EXPECT_FALSE(field->isFirstResponder());
}

TEST(LayerAnimations, KeyedRotationIsFoundAndRemovedByKey) {
  UiSandbox sandbox;
  auto spinner = std::make_shared<View>(Rect(0, 0, 22.5, 22.5));
  auto spin = Animation::basic("transform.rotation.z");
  // The trip through float shifts the value by less than 1e-6, which is why the angle further down
  // is compared within 1e-5 and not exactly.
  spin.toValue = static_cast<double>(static_cast<float>(2 * std::numbers::pi));
  spin.duration = 1;
  spin.cumulative = true;
  spin.repeatCount = std::numeric_limits<float>::max();
  spinner->layer().addAnimation(spin, "rotationAnimation");
  sandbox.advance(3600);  // endless: still there an hour later
  auto found = spinner->layer().animationForKeyForTesting("rotationAnimation");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->keyPath, "transform.rotation.z");
  EXPECT_TRUE(found->repeatsForever());
  // With a duration of 1, time 2.5 is two whole turns and a half. Cumulative repeats add up to 2.5
  // * 2π, about 15.7; without that flag each repeat would start from zero again and give only π.
  EXPECT_NEAR(*found->numberAt(2.5), 2.5 * 2 * std::numbers::pi, 1e-5);  // cumulative turns
  spinner->layer().removeAnimationForKey("rotationAnimation");
  EXPECT_EQ(spinner->layer().animationForKeyForTesting("rotationAnimation"), nullptr);
  EXPECT_TRUE(spinner->layer().animationKeysForTesting().empty());
}

TEST(LayerAnimations, FiniteAnimationsEndOnTheClockAndTellTheirDelegate) {
  UiSandbox sandbox;
  // Notes each stop in order as key path and finished flag, so a single recorder can serve both
  // animations and still tell them apart.
  struct Recorder : AnimationDelegate {
    std::vector<std::pair<std::string, bool>> stops;
    void animationDidStop(const Animation& a, bool finished) override { stops.emplace_back(a.keyPath, finished); }
  };
  auto recorder = std::make_shared<Recorder>();
  auto view = std::make_shared<View>();
  auto fade = Animation::basic("opacity");
  fade.duration = 0.5;
  fade.delegate = recorder;
  view->layer().addAnimation(fade, "fade");
  auto kept = Animation::keyframe("transform");
  kept.duration = 0.3;
  // Both settings go together: the animation stays on the layer after its end, and the forwards
  // fill holds its last state. It still reports its stop to the delegate like any other.
  kept.removedOnCompletion = false;
  kept.fillMode = "forwards";
  kept.delegate = recorder;
  view->layer().addAnimation(kept, "zoom");
  // The clock stops just short of the 0.3 end, then reaches it, and the later 0.2 brings it to
  // 0.5, where the fade ends. Each step can therefore add one stop at most.
  sandbox.advance(0.299);
  EXPECT_TRUE(recorder->stops.empty());
  sandbox.advance(0.001);
  ASSERT_EQ(recorder->stops.size(), 1u);
  EXPECT_NE(view->layer().animationForKeyForTesting("zoom"), nullptr);  // kept after completion
  EXPECT_TRUE(view->layer().animationForKeyForTesting("zoom")->isFinishedForTesting());
  sandbox.advance(0.2);
  EXPECT_EQ(recorder->stops.back(), std::make_pair(std::string("opacity"), true));
  EXPECT_EQ(view->layer().animationForKeyForTesting("fade"), nullptr);
  // Replacing a running animation stops it unfinished.
  view->layer().addAnimation(fade, "fade");
  // The second add under the same key pushes out the first, whose stop arrives within this call
  // and without any advance of the clock.
  view->layer().addAnimation(fade, "fade");
  EXPECT_EQ(recorder->stops.back(), std::make_pair(std::string("opacity"), false));
}

TEST(LayerAnimations, PausedLayerTimeFreezes) {
  UiSandbox sandbox;
  auto disc = std::make_shared<View>();
  sandbox.advance(10);
  // Local time has to be read while the layer still runs. Once speed is 0, elapsed time counts for
  // nothing and the offset alone sets local time, so the saved value goes there to keep the layer
  // where it was.
  double paused = disc->layer().localTime();
  disc->layer().speed = 0;
  disc->layer().timeOffset = paused;
  sandbox.advance(5);
  EXPECT_DOUBLE_EQ(disc->layer().localTime(), paused);
}

TEST(ViewAnimations, EndValuesAtOnceCompletionAfterDuration) {
  UiSandbox sandbox;
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  std::vector<double> done;
  // The last argument is a delay, so completion is due at 0.2 + 0.3 = 0.5. The callback stores the
  // loop's time, or -1 for an unfinished run, so one number shows both when and how it ended.
  View::animate(
      0.3, [&] { view->setFrame(Rect(100, 0, 10, 10)); },
      [&](bool finished) { done.push_back(finished ? sandbox.loop.time() : -1); }, 0.2);
  // The model frame already holds the end value although the delay has not passed. Code that reads
  // frame() during an animation gets the target, not the position on the way.
  EXPECT_EQ(view->frame().x(), 100);
  EXPECT_EQ(View::runningViewAnimations(), 1);
  sandbox.advance(0.49);
  EXPECT_TRUE(done.empty());
  sandbox.advance(0.01);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_NEAR(done[0], 0.5, 1e-9);
  EXPECT_EQ(View::runningViewAnimations(), 0);
}

TEST(TextMeasurer, DeterministicModel) {
  struct Case {
    const char* text;
    Font font;
    double width;
  };
  // Widths are shares of the font size: 1 for an ideograph, 0.65 for the capitals, 0.55 for
  // digits, 0.5 for the small letters and 0.25 for a space. So "a b" at 10 pt is 5 + 2.5 + 5 =
  // 12.5, and eight ideographs at 14 pt are 112.
  for (const auto& c : std::vector<Case>{{"返回", Font::systemFont(17), 34},
                                         {"abc", Font::systemFont(10), 15},
                                         {"ABC", Font::systemFont(10), 19.5},
                                         {"2024", Font::systemFont(10), 22},
                                         {"a b", Font::systemFont(10), 12.5},
                                         {"点击屏幕重新加载", Font::systemFont(14), 112},
                                         {"", Font::systemFont(14), 0}}) {
    EXPECT_NEAR(TextMeasurer::size(c.text, c.font).width, c.width, 1e-9) << c.text;
  }
  // Wrapping: four 10-pt ideographs in 25 pt make two lines of two.
  Font f = Font::systemFont(10);
  EXPECT_EQ(TextMeasurer::lines("一二三四", f, 25), (std::vector<std::string>{"一二", "三四"}));
  // A line is 1.2 times the font size high, so two lines take 24. The last argument in the next
  // check is line spacing, added once between the two lines: 24 + 5 = 29.
  EXPECT_NEAR(TextMeasurer::boundingSize("一二三四", f, 25).height, 24, 1e-9);
  EXPECT_NEAR(TextMeasurer::boundingSize("一二三四", f, 25, 0, 5).height, 29, 1e-9);
  // A height limit keeps whole lines only (at least one).
  EXPECT_NEAR(TextMeasurer::boundingSize("一二三四五六", f, 25, 30).height, 24, 1e-9);
  // Three lines would need 36. A limit of 30 leaves room for two whole ones, 24, while a limit of
  // 5 is below a single line and still yields 12.
  EXPECT_NEAR(TextMeasurer::boundingSize("一二三四五六", f, 25, 5).height, 12, 1e-9);
  // Bold widens a Latin letter by a twentieth: 20 * 0.65 * 1.05 = 13.65.
  EXPECT_NEAR(TextMeasurer::size("B", Font::boldSystemFont(20)).width, 13.65, 1e-9);
}

TEST(TextMeasurer, WrapsByWordsAndBesideIdeographs) {
  struct Case {
    const char* text;
    Font font;
    double width;
    std::vector<std::string> lines;
  };
  const Font ten = Font::systemFont(10);
  // Some rows sit close to the limit on purpose. "ab" takes 10 of 11, and the space would make
  // 12.5 but is not counted. "abcd" fills 20 exactly and still fits. In 25 pt the comma after two
  // ideographs would reach 30, and as it may not open a line it takes the second ideograph down
  // with it. "新闻N" would fit 30 at 26.5, yet the word moves as a whole. A width of 0 means no
  // limit, so only the newline breaks.
  for (const auto& c : std::vector<Case>{
           // Latin wraps after the space, which takes no room at the line's end.
           {"ab cd", ten, 11, {"ab", "cd"}},
           {"abc def ghi", ten, 35, {"abc def", "ghi"}},
           // A word wider than the line breaks before the character that overflows.
           {"abcdefgh", ten, 20, {"abcd", "efgh"}},
           // Ideographs wrap between any two, but closing punctuation stays on its line.
           {"一二三四", ten, 25, {"一二", "三四"}},
           {"一二，三四", ten, 25, {"一", "二，", "三四"}},
           {"「一二」三", ten, 25, {"「一", "二」", "三"}},
           // Latin beside ideographs wraps at their boundary.
           {"新闻News", ten, 30, {"新闻", "News"}},
           // Bold ideographs are one em, as the face draws them: ten bold 10 pt ones fit 100.
           {"一二三四五六七八九十", Font::boldSystemFont(10), 100, {"一二三四五六七八九十"}},
           {"第一行\n第二行", ten, 0, {"第一行", "第二行"}},
       }) {
    EXPECT_EQ(TextMeasurer::lines(c.text, c.font, c.width), c.lines) << c.text << " at " << c.width;
  }
  // A wrapped line's width leaves out the spaces it wrapped after.
  const auto spans = TextMeasurer::layoutLines("abc   def", ten, 20);
  // The text before the break is 3 * 5 = 15 wide; the three spaces would bring it to 22.5. The
  // second line starts at index 6, after three letters and three spaces, so the skipped spaces
  // still count in the offsets.
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0].width, 15, 1e-9);
  EXPECT_TRUE(spans[0].wrapped);
  EXPECT_EQ(spans[1].start, 6u);
  EXPECT_NEAR(TextMeasurer::boundingSize("abc   def", ten, 20).width, 15, 1e-9);
}

TEST(Label, SizeToFitAndAttributedRuns) {
  auto label = std::make_shared<Label>();
  label->setFont(Font::boldSystemFont(20));
  label->setText("新闻");
  label->sizeToFit();
  EXPECT_NEAR(label->frame().width(), 40, 1e-9);  // a bold ideograph is one em wide, as the face draws it
  EXPECT_NEAR(label->frame().height(), 24, 1e-9);
  AttributedString skip("跳过 5");
  skip.addColor(Color::white(), 0, 3);
  // Run positions count characters and not UTF-8 bytes: the two ideographs and the space are 0 to
  // 2, and the digit is 3, although it lies at byte 7.
  skip.addColor(Color::rgb255(255, 0, 0), 3, 1);
  label->setAttributedText(skip);
  EXPECT_EQ(label->text(), "跳过 5");
  EXPECT_EQ(*label->attributedText()->colorAtForTesting(1), Color::white());
  EXPECT_EQ(*label->attributedText()->colorAtForTesting(3), Color::rgb255(255, 0, 0));
  // Plain text replaces the attributed text altogether, so no old colour run can be applied to the
  // new string.
  label->setText("plain");
  EXPECT_FALSE(label->attributedText().has_value());
}

TEST(Button, PerStateValuesFallBackToNormal) {
  auto b = std::make_shared<Button>();
  b->setTitle("返回", ControlStateNormal);
  b->setImage(Image::named("back_btn_normal.png"), ControlStateNormal);
  b->setImage(Image::named("back_btn_selected.png"), ControlStateHighlighted);
  b->setTitle("选中", ControlStateSelected);
  EXPECT_EQ(b->currentImage()->name(), "back_btn_normal.png");
  b->setHighlighted(true);
  EXPECT_EQ(b->currentImage()->name(), "back_btn_selected.png");
  // Only the image was given a highlighted value. Image and title fall back separately, so the
  // title still comes from the normal state.
  EXPECT_EQ(b->currentTitle(), "返回");
  b->setHighlighted(false);
  b->setSelected(true);
  EXPECT_EQ(b->currentTitle(), "选中");
  b->setHighlighted(true);  // selected + highlighted falls back to selected
  EXPECT_EQ(b->currentTitle(), "选中");
  EXPECT_EQ(b->titleLabel().text(), "选中");
}

TEST(Nib, BuildersAwakeChildrenFirstAndUnknownNamesGiveNothing) {
  std::vector<std::string> order;
  // Every instance writes to the one vector it is pointed at, so the sequence of names is the
  // sequence of awakeFromNib calls. The pointer must be set before the builder returns, because
  // waking dereferences it.
  struct Awake : View {
    std::vector<std::string>* order = nullptr;
    std::string name;
    void awakeFromNib() override { order->push_back(name); }
  };
  // Only the top view is returned; the child is reached through the tree. The loader wakes the
  // objects after the builder has finished, children first, so a parent can count on its children
  // being awake.
  Nib::registerBuilder("TestPanel", [&order](Responder* owner) -> Nib::Objects {
    auto top = std::make_shared<Awake>();
    top->order = &order;
    top->name = "top";
    auto child = std::make_shared<Awake>();
    child->order = &order;
    child->name = "child";
    top->addSubview(child);
    return {top};
  });
  auto view = Nib::loadFirst<View>("TestPanel");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"child", "top"}));
  // An unknown name is an ordinary result, an empty list or null, and not an error, so callers
  // have to check before use.
  EXPECT_TRUE(Nib::load("NoSuchFile").empty());
  EXPECT_EQ(Nib::instantiateController("NoSuchScreen"), nullptr);
}
