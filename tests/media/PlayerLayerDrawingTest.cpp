#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ClockMedia.h"
#include "platform/media/Player.h"
#include "platform/render/ViewRenderer.h"

#include <gtest/gtest.h>

namespace player_layer_drawing_test {

// The renderer draws a layer's current picture aspect-fit, black around it and before it.
TEST(PlayerLayerDrawingTest, TheCurrentPictureShowsAspectFitInTheLayer) {
  foundation::ManualClock clock;
  foundation::RunLoop loop{clock};
  media::setBackend(media::BackendKind::Clock);
  media::ClockMediaDescription d;
  d.frameColor = 0xff8000ff;  // 320×240
  media::ClockMedia::describe("http://m/draw.mp4", d);
  auto player = media::Player::playerWithURL("http://m/draw.mp4");
  auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 320));
  host->setBackgroundColor(ui::Color::white());
  auto layer = media::PlayerLayer::playerLayerWithPlayer(player);
  layer->setFrame(ui::Rect(0, 0, 320, 320));  // taller than the picture: bars above and below
  layer->addToView(*host);

  render::ViewRenderer renderer(render::RenderOptions{1});
  auto before = renderer.snapshot(*host);
  EXPECT_EQ(before.pixel(160, 160), render::Color::black());
  loop.drain();
  auto after = renderer.snapshot(*host);
  auto inside = after.pixel(160, 160);
  EXPECT_NEAR(inside.r, 1.0, 0.02);
  EXPECT_NEAR(inside.g, 0.5, 0.02);
  EXPECT_NEAR(inside.b, 0.0, 0.02);
  EXPECT_EQ(after.pixel(160, 10), render::Color::black());  // above the 240-pixel-high picture
}

}  // namespace player_layer_drawing_test
