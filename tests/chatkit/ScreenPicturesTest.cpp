/*
 * Renders whole chat screens to canvases and checks them by single pixels, by frames and by the
 * texts on show. chatWithRows builds a four-message conversation that the tests share as a
 * backdrop, and draw settles the layout, renders the application, saves a PNG and hands the canvas
 * back for sampling. Time passes only through the loop, so each picture catches a known moment of
 * a recording or animation.
 */
#include "ChatKitSupport.h"

#include "platform/foundation/Paths.h"
#include "platform/render/ViewRenderer.h"
#include "support/TempDir.h"
#include "view/chat/HiEmojiView.h"
#include "view/chat/HiRecordView.h"

#include <cmath>

namespace chatkit_pictures_test {

using chatkit_test::ChatKitWorld;
using chatkit_test::TestChatController;

// The kit's screens drawn as a person would see them; the pictures are kept in the build folder
// (chatkit_pictures/) for a look.
class ChatKitPicturesTest : public ChatKitWorld {
 protected:
  render::Canvas draw(const std::string& name) {
    window->layoutIfNeeded();
    render::Canvas canvas = render::ViewRenderer().renderApplication();
    std::string folder = testing_support::binaryDir() + "/chatkit_pictures";
    // The folder has to exist before writePng, which is expected to succeed below.
    foundation::paths::createDirectories(folder);
    EXPECT_TRUE(canvas.writePng(folder + "/" + name + ".png"));
    return canvas;
  }
  static bool near(const render::Color& c, int r, int g, int b) {
    // Channels run from 0 to 1 and are scaled to 255 here. Each must differ by less than 12, so
    // 0x43, or 67, accepts values above 55 and below 79.
    return std::abs(c.r * 255 - r) < 12 && std::abs(c.g * 255 - g) < 12 && std::abs(c.b * 255 - b) < 12;
  }
  std::shared_ptr<TestChatController> chatWithRows() {
    auto chat = std::make_shared<TestChatController>();
    chat->timestamp = KqMessagesViewTimestampPolicyAlternating;
    chat->rows = {
        {KqBubbleMessageTypeIncoming, KqBubbleMediaTypeText, "您好，这里是交通广播，欢迎收听！", 1.7e9},
        {KqBubbleMessageTypeOutgoing, KqBubbleMediaTypeText, "主持人好，想点一首歌", 1.7e9 + 60},
        {KqBubbleMessageTypeIncoming, KqBubbleMediaTypeText, "好的，请说歌名", 1.7e9 + 120},
        {KqBubbleMessageTypeOutgoing, KqBubbleMediaTypeText, "《春天里》，谢谢！\n送给我的家人", 1.7e9 + 180}};
    show(chat);
    // Below the status bar, as a screen under a navigation bar would be.
    chat->tableView()->setFrame({0, 20, 375, 667 - 20 - 44});
    // The table's frame changed after the screen was shown, so the rows are laid out again. The
    // table now ends at 20 + 603 = 623, where the 44-point input bar begins.
    window->layoutIfNeeded();
    return chat;
  }
};

TEST_F(ChatKitPicturesTest, KitScreenWithDefaultRows) {
  auto chat = chatWithRows();
  chat->messageInputView()->textView()->setPlaceHolder(std::string("说点什么"));
  render::Canvas canvas = draw("kit_screen");
  auto* outgoing =
      dynamic_cast<KqBubbleMessageCell*>(chat->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  // A row that is not on screen or a cell of another class gives null, and the lines below
  // dereference it.
  ASSERT_TRUE(outgoing);
  auto* image = outgoing->bubbleView()->bubbleImageView();
  // Window coordinates, so the result can be used directly to sample the canvas.
  ui::Rect bubble = image->convertRectToView(image->bounds(), nullptr);
  // The outgoing bubble is green and sits at the right edge; the screen behind it keeps its colour.
  render::Color green = canvas.pixelAtPointForTesting(bubble.midX(), bubble.maxY() - 6);  // under the text
  EXPECT_TRUE(near(green, 0x43, 0xCC, 0x47))
      << green.r << "," << green.g << "," << green.b << " at " << bubble.maxX() << "," << bubble.midY();
  EXPECT_EQ(bubble.maxX(), 375);
  // Samples the left margin at the bubble's height, where an outgoing row leaves the background
  // open.
  EXPECT_TRUE(near(canvas.pixelAtPointForTesting(5, bubble.midY()), 219, 226, 237));
  EXPECT_TRUE(driver.isShowing("发送"));
  EXPECT_TRUE(driver.isShowing(KqBubbleMessageCell::timestampText(1.7e9)));
}

TEST_F(ChatKitPicturesTest, RecordPanelWithItsOverlay) {
  auto chat = chatWithRows();
  auto root = chat->view()->sharedAs<ui::View>();
  auto panel = HiRecordView::create(root, chat->messageInputView()->frame());
  root->addSubview(panel);
  panel->show();
  window->layoutIfNeeded();
  auto* button = panel->recordButton();
  ASSERT_TRUE(driver.touchDown(button->convertPointToView({20, 18}, nullptr)));
  // Stops between two whole seconds, so the label reads 2 without depending on the exact moment of
  // a tick.
  loop.advance(2.35);
  render::Canvas canvas = draw("record_panel");
  ui::Rect overlay = panel->audioInfoView()->frame();
  render::Color inside = canvas.pixelAtPointForTesting(overlay.origin.x + 4, overlay.midY());
  // Even over pure white, black at 0.6 leaves 0.4 per channel, a sum of 1.2, so the limit holds
  // whatever lies underneath.
  EXPECT_LT(inside.r + inside.g + inside.b, 1.5);  // black at 0.6 over the screen
  EXPECT_TRUE(driver.isShowing("最长录制60秒-2"));
  EXPECT_TRUE(driver.isShowing("按住说话"));
  // The touch is cancelled, not lifted, and this must end in the same notice as sliding off the
  // button.
  driver.touchCancel();
  ASSERT_TRUE(panel->cancelNoticeView());
  // The cancel notice says, in a picture and a line drawn light on its dark box, that the
  // recording was dropped.
  EXPECT_TRUE(driver.isShowing(HiRecordView::kCancelNoticeText));
  render::Canvas cancelled = draw("record_cancelled");
  ui::Rect notice = panel->cancelNoticeView()->frame();
  // Counts points whose channels sum to more than 2.4 out of 3, about 80 percent brightness. The
  // dark box adds none, so the count comes from the light picture and text.
  int light = 0;
  for (double y = notice.y(); y < notice.maxY(); y += 1)
    for (double x = notice.x(); x < notice.maxX(); x += 1) {
      render::Color c = cancelled.pixelAtPointForTesting(x, y);
      light += c.r + c.g + c.b > 2.4;
    }
  EXPECT_GT(light, 300) << "a blank box";
  // Lets the notice's one second run out before the test ends.
  loop.advance(1.1);
}

TEST_F(ChatKitPicturesTest, EmojiPanel) {
  auto chat = chatWithRows();
  auto panel = HiEmojiView::createWithFixedFrame();
  chat->view()->addSubview(panel);
  std::vector<std::string> list;
  // Each entry is a whole string, since an emoji can be several code points; the heart here is
  // two.
  for (const char* e : {"😀", "😂", "😍", "😎", "😭", "😡", "👍", "👏", "🙏", "🎵", "📻", "❤️"}) list.push_back(e);
  panel->loadEmojiViewByStrArray(list);
  panel->showWithView(chat->messageInputView());
  // Gives the popup time to finish, so the picture shows the panel at rest.
  loop.advance(0.5);
  render::Canvas canvas = draw("emoji_panel");
  // Samples near the bottom right corner, 4 points above the screen's edge, where the panel's own
  // background shows.
  EXPECT_TRUE(near(canvas.pixelAtPointForTesting(370, 667 - 4), 39, 144, 176));
  EXPECT_EQ(chat->messageInputView()->frame().origin.y, 667 - 216 - 44);
}

}  // namespace chatkit_pictures_test
