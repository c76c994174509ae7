#include "support/UiSandbox.h"
#include "view/media/MediaProgressView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using testing_support::UiSandbox;

namespace media_progress_test {

// A listener that is a responder, so that the bar holds it weakly.
class SeekRecorder : public ui::Responder, public MediaProgressViewDelegate {
 public:
  std::vector<int64_t> chosen;
  void progressViewSelectCurrentTime(MediaProgressView&, int64_t seconds) override { chosen.push_back(seconds); }
};

constexpr double kBarY = 100;

struct BarFixture {
  UiSandbox sandbox;
  std::shared_ptr<MediaProgressView> bar = MediaProgressView::initWithFrame(ui::Rect(0, kBarY, 320, 50));
  std::shared_ptr<SeekRecorder> recorder = std::make_shared<SeekRecorder>();

  BarFixture() {
    sandbox.window->addSubview(bar);
    bar->setDelegate(recorder.get());
    bar->setAllTime(100);
    bar->setCurrentTimer(0, 0);
  }
  double pointX() const { return bar->splitButton().frame().x(); }
  ui::Point at(double x) const { return {x, kBarY + MediaProgressView::kHeight / 2}; }
};

TEST(MediaProgressView, BuildsA33PointBarWithThePointAtTheEnd) {
  UiSandbox sandbox;
  auto bar = MediaProgressView::initWithFrame(ui::Rect(10, 20, 320, 50));
  EXPECT_EQ(bar->frame(), ui::Rect(10, 20, 320, 33));
  EXPECT_EQ(bar->allTime(), 1);
  EXPECT_EQ(bar->travel(), 307);  // 320 − 12.5, cut
  // Created at position 1 of 1: the point at the end, the loaded part over the whole track.
  EXPECT_EQ(bar->splitButton().frame(), ui::Rect(307, 4, 12.5, 25));
  EXPECT_EQ(bar->playableProgress().frame(), ui::Rect(3, 15.5, 314, 2));
  EXPECT_EQ(bar->leftProgress().frame(), ui::Rect(3, 15.5, 307 + 6.25 - 3, 2));
  EXPECT_EQ(bar->rightProgress().frame(), ui::Rect(313.25, 15.5, 320 - 313.25 - 3, 2));
  EXPECT_EQ(bar->leftProgress().backgroundColor(), ui::Color::rgba(1, 0, 0));
  EXPECT_EQ(bar->rightProgress().backgroundColor(), ui::Color::rgb255(68, 68, 68));
  EXPECT_EQ(bar->playableProgress().backgroundColor(), ui::Color::white());
}

TEST(MediaProgressView, PositionsAndLoadedLengthsLayTheBarOut) {
  struct Case {
    double all, position, playable;
    double pointX, loadedWidth, endPieceX;
  };
  // W 320, T 307.
  for (auto c : std::vector<Case>{
           {100, 50, 0, 153.5, 0, -1},      // nothing loaded: no loaded part
           {100, 50, 100, 153.5, 314, -1},  // loaded to the end: the whole track
           {100, 20, 50, 61.4, 160, 163},   // half loaded: W × p / total from 3
           {100, NAN, 25, 0, 80, 83},       // no number: the point stays, the parts follow
           {0, 50, 10, 0, 0, -1},           // no total: the point stays
       }) {
    BarFixture f;
    f.bar->setAllTime(c.all);
    f.bar->setCurrentTimer(c.position, c.playable);
    EXPECT_DOUBLE_EQ(f.pointX(), c.pointX) << c.position << "/" << c.all;
    EXPECT_DOUBLE_EQ(f.bar->playableProgress().frame().width(), c.loadedWidth) << c.playable;
    if (c.endPieceX >= 0) {
      EXPECT_DOUBLE_EQ(f.bar->playableProgressRight().frame().x(), c.endPieceX) << c.playable;
      EXPECT_EQ(f.bar->playableProgressRight().frame().width(), 3);
    }
    // The played part ends, and the unplayed track starts, under the point's centre.
    double centre = f.pointX() + 6.25;
    EXPECT_DOUBLE_EQ(f.bar->leftProgress().frame().width(), centre - 3);
    EXPECT_DOUBLE_EQ(f.bar->rightProgress().frame().x(), centre);
  }
}

TEST(MediaProgressView, ADragMovesThePointAndSelectsWholeSecondsWhenItEnds) {
  struct Case {
    double from, dx;
    double pointX;
    int64_t selected;
  };
  for (auto c : std::vector<Case>{
           {50, 100, 150, 48},    // 100 × 150 / 307 = 48.9
           {50, 50.7, 100, 32},   // the touch is cut to a whole point
           {200, 300, 307, 100},  // past the end: stops at the end, selects the total
           {100, -180, 0, 0},     // past the start
       }) {
    BarFixture f;
    ASSERT_TRUE(f.sandbox.driver.pan(f.at(c.from), c.dx, 0));
    EXPECT_DOUBLE_EQ(f.pointX(), c.pointX) << c.from << "+" << c.dx;
    EXPECT_FALSE(f.bar->isSliding());
    EXPECT_EQ(f.recorder->chosen, std::vector<int64_t>{c.selected}) << c.from << "+" << c.dx;
  }
}

TEST(MediaProgressView, PlayerUpdatesWaitWhileThePointIsDragged) {
  BarFixture f;
  auto& driver = f.sandbox.driver;
  ASSERT_TRUE(driver.touchDown(f.at(20)));
  driver.touchMove(f.at(21));
  driver.touchMove(f.at(80));
  EXPECT_TRUE(f.bar->isSliding());
  f.bar->setCurrentTimer(90, 100);
  EXPECT_EQ(f.pointX(), 80);
  driver.touchUp(f.at(80));
  EXPECT_EQ(f.recorder->chosen, std::vector<int64_t>{26});
  f.bar->setCurrentTimer(50, 100);
  EXPECT_DOUBLE_EQ(f.pointX(), 153.5);
}

TEST(MediaProgressView, ACancelledDragChoosesNothingAndLetsTheBarFollowThePlayer) {
  BarFixture f;
  auto& driver = f.sandbox.driver;
  ASSERT_TRUE(driver.touchDown(f.at(20)));
  driver.touchMove(f.at(21));
  driver.touchMove(f.at(60));
  driver.touchCancel();
  EXPECT_FALSE(f.bar->isSliding());
  EXPECT_TRUE(f.recorder->chosen.empty());
  f.bar->setCurrentTimer(50, 0);
  EXPECT_DOUBLE_EQ(f.pointX(), 153.5);
}

TEST(MediaProgressView, TheListenerIsHeldWeakly) {
  BarFixture f;
  f.recorder.reset();
  EXPECT_EQ(f.bar->delegate(), nullptr);
  ASSERT_TRUE(f.sandbox.driver.pan(f.at(50), 30, 0));  // nobody to tell, nothing breaks
  EXPECT_DOUBLE_EQ(f.pointX(), 80);
}

TEST(MediaProgressView, TheRightProgressColourColoursThePlayedPart) {
  BarFixture f;
  f.bar->setRightProgressColor(ui::Color::rgb255(228, 51, 59));
  EXPECT_EQ(f.bar->leftProgress().backgroundColor(), ui::Color::rgb255(228, 51, 59));
  EXPECT_EQ(f.bar->rightProgressColor(), ui::Color::rgb255(228, 51, 59));
}

}  // namespace media_progress_test
