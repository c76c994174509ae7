// What the platform draws where a screen sets nothing, and texts the platform sets in boxes of its
// own (the HUD, alerts), seen in screen pictures over the black a window shows where nothing is.
#include "platform/device/Device.h"
#include "platform/foundation/Clock.h"
#include "platform/render/Chrome.h"
#include "platform/render/TextWidth.h"
#include "platform/render/UiStyle.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_defaults_picture_test {

using render::Canvas;
using render::Color;

bool isWhite(const Color& c) { return c.red8() > 250 && c.green8() > 250 && c.blue8() > 250; }
bool isBlack(const Color& c) { return c.red8() < 5 && c.green8() < 5 && c.blue8() < 5; }

std::string rgb(const Color& c) {
  return std::to_string(c.red8()) + "," + std::to_string(c.green8()) + "," + std::to_string(c.blue8());
}

// Two rows of a colour of their own; nothing else is said about the table.
class TwoRows : public ui::TableViewDataSource {
 public:
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override { return 2; }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    auto cell = std::make_shared<ui::TableViewCell>();
    cell->setBackgroundColor(ui::Color::rgb255(226, 226, 226));
    return cell;
  }
};

// An interface file whose screen view has no colour, one that asks for a clear view, and one with
// a colour of its own.
const ui::Nib::Registrar kPlainFile("PlatformDefaultsPlainScreen", [](ui::Responder*) {
  return ui::Nib::Objects{ui::View::make(ui::Rect(0, 0, 375, 667))};
});
const ui::Nib::Registrar kClearFile("PlatformDefaultsClearScreen", [](ui::Responder*) {
  auto view = ui::View::make(ui::Rect(0, 0, 375, 667));
  view->setBackgroundColor(ui::Color::clear());
  return ui::Nib::Objects{view};
});
const ui::Nib::Registrar kGreyFile("PlatformDefaultsGreyScreen", [](ui::Responder*) {
  auto view = ui::View::make(ui::Rect(0, 0, 375, 667));
  view->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
  return ui::Nib::Objects{view};
});

class PlatformDefaultsPictureTest : public ::testing::Test {
 protected:
  // The screen in a navigation controller on a window of no colour of its own, drawn.
  Canvas show(const ui::ViewControllerRef& screen) {
    navigation_ = std::make_shared<ui::NavigationController>(screen);
    window_ = std::make_shared<ui::Window>();
    window_->setRootViewController(navigation_);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    return render::ViewRenderer().renderApplication();
  }
  ui::WindowRef window_;
  std::shared_ptr<ui::NavigationController> navigation_;
};

TEST_F(PlatformDefaultsPictureTest, ATableWithoutAColourIsWhiteBelowItsRowsInEitherStyle) {
  for (auto style : {ui::TableViewStyle::Plain, ui::TableViewStyle::Grouped}) {
    TwoRows rows;
    auto screen = std::make_shared<ui::ViewController>();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, 375, 603), style);
    table->setDataSource(&rows);
    screen->view()->addSubview(table);
    table->reloadData();
    Canvas canvas = show(screen);
    const ui::Rect rowsInWindow = table->convertRectToView(table->rectForRow({0, 1}), nullptr);
    // The rows keep their colour; below them the table is white, not the window's black.
    EXPECT_EQ(rgb(canvas.pixelAtPointForTesting(200, rowsInWindow.midY())), "226,226,226");
    const ui::Rect tableInWindow = table->convertRectToView(table->bounds(), nullptr);
    for (double y : {rowsInWindow.maxY() + 20, 400.0, tableInWindow.maxY() - 2})
      EXPECT_TRUE(isWhite(canvas.pixelAtPointForTesting(200, y)))
          << rgb(canvas.pixelAtPointForTesting(200, y)) << " at y " << y;
  }
}

TEST_F(PlatformDefaultsPictureTest, AScreenFromAnInterfaceFileIsWhiteUnlessTheFileSaysOtherwise) {
  struct Case {
    const char* file;  // empty: a screen whose view is made in code
    bool white, black;
    const char* grey;
  };
  const Case cases[] = {
      {"PlatformDefaultsPlainScreen", true, false, nullptr},
      {"PlatformDefaultsClearScreen", false, true, nullptr},
      {"PlatformDefaultsGreyScreen", false, false, "200,200,200"},
      {"", false, true, nullptr},
  };
  for (const auto& c : cases) {
    auto screen = std::make_shared<ui::ViewController>(c.file);
    Canvas canvas = show(screen);
    const Color middle = canvas.pixelAtPointForTesting(200, 400);
    EXPECT_EQ(isWhite(middle), c.white) << c.file << " " << rgb(middle);
    EXPECT_EQ(isBlack(middle), c.black) << c.file << " " << rgb(middle);
    if (c.grey) {
      EXPECT_EQ(rgb(middle), c.grey) << c.file;
    }
  }
}

// The rightmost column of the box that holds ink darker than `paper` (in points from the box's
// left edge), or a negative number when none does.
double inkRight(const Canvas& canvas, const ui::Rect& box, const Color& paper) {
  const double s = canvas.scale();
  for (int px = static_cast<int>(box.maxX() * s) - 1; px >= static_cast<int>(box.x() * s); --px)
    for (int py = static_cast<int>(box.y() * s); py < static_cast<int>(box.maxY() * s); ++py)
      if (!canvas.pixel(px, py).isCloseForTesting(paper, 40)) return px / s - box.x();
  return -1;
}

TEST_F(PlatformDefaultsPictureTest, HudAndAlertBoxesHoldTheirTextsAsTheFaceSetsThem) {
  show(std::make_shared<ui::ViewController>());
  const ui::Font statusFont = ui::Font::systemFont(15);
  // A line the UI model measures a hair narrower than the face sets it, a lower-case line the face
  // sets wider than the model, and texts of two and three lines.
  const std::vector<std::string> statuses = {
      "签到成功，获得10个积分", "signed in for the day", "签到成功，获得10个积分，连续签到7天可再领50个积分",
      "网络不给力，请检查网络设置后再试一次，或者稍后重新打开本页面查看最新的内容"};
  auto& hud = ui::ProgressHUD::shared();
  for (const auto& status : statuses) {
    hud.showSuccess(status);
    const render::HUDLayout layout = render::hudLayout(hud, {375, 667});
    const ui::Size needed = render::textSize(status, render::toFont(statusFont), layout.status.width());
    EXPECT_LE(needed.height, layout.status.height() + 0.01) << status;
    EXPECT_LE(needed.width, layout.status.width()) << status;
    EXPECT_LE(layout.box.width(), 375) << status;
  }
  // In the picture the one-line message reaches the right end of its line: its last character is
  // drawn, not wrapped away under the box's edge.
  hud.showSuccess(statuses[0]);
  const render::HUDLayout layout = render::hudLayout(hud, {375, 667});
  ASSERT_LT(layout.status.height(), 2 * statusFont.lineHeight()) << "one line";
  Canvas canvas = render::ViewRenderer().renderApplication();
  EXPECT_GT(inkRight(canvas, layout.status, Color::white()), layout.status.width() - 3);

  hud.dismiss();
  auto alert = ui::AlertView::make("签到成功，获得10个积分", statuses[3] + statuses[3], nullptr, "好的");
  alert->show();
  const render::AlertLayout alertBoxes = render::alertLayout(*alert, {375, 667});
  EXPECT_LE(
      render::textSize(alert->title(), render::toFont(ui::Font::boldSystemFont(17)), alertBoxes.title.width()).height,
      alertBoxes.title.height() + 0.01);
  EXPECT_LE(
      render::textSize(alert->message(), render::toFont(ui::Font::systemFont(13)), alertBoxes.message.width()).height,
      alertBoxes.message.height() + 0.01);
}

}  // namespace platform_defaults_picture_test
