/*
 * Checks the sizes, insets, colours and images of the chat kit's bubbles against numbers worked
 * out by hand. The fixture sets the bubble font to 16 points and measures text on its own, so a
 * size the kit returns can be held against that measurement plus fixed paddings. Cell heights
 * build on the text heights, and the frames of a laid-out bubble are compared with the same size
 * functions. The last tests turn to the pixels of a drawn avatar and the sounds handed to the
 * system sound service.
 */
#include "ChatKitSupport.h"

#include "platform/media/SystemSound.h"
#include "view/chat/KqAvatarImageFactory.h"
#include "view/chat/KqBubbleImageViewFactory.h"
#include "view/chat/KqBubbleMessageCell.h"
#include "view/chat/KqBubbleView.h"
#include "view/chat/KqMessageSoundEffect.h"
#include "view/chat/KqMessagesView.h"

#include <cmath>

namespace bubble_test {

using chatkit_test::ChatKitWorld;

class BubbleTest : public ChatKitWorld {
 protected:
  // The appearance font is static state of the bubble view, so it is set again before each test.
  // It must stay the font that `measured` uses, or the expected sizes drift.
  void SetUp() override {
    ChatKitWorld::SetUp();
    KqBubbleView::setAppearanceFont(ui::Font::systemFont(16));
  }
  // The measured text as the sizes take it: whole points.
  static ui::Size measured(const std::string& text) {
    // The width limit is 0.7 * 375 = 262.5 points and does not follow `useScreen`, so the helper
    // fits only tests on the default screen.
    ui::Size s = ui::TextMeasurer::boundingSize(text, ui::Font::systemFont(16), 0.7 * 375, 0);
    return {std::round(std::ceil(s.width)), std::round(std::ceil(s.height))};
  }
};

TEST_F(BubbleTest, TextSizes) {
  ui::Size one = measured("你好");
  // The bubble pads its text by 35 across and 12 down, while the row height adds 24. An empty text
  // leaves the paddings alone: 35 by 12.
  EXPECT_EQ(KqBubbleView::neededSizeForText("你好"), ui::Size(one.width + 35, one.height + 12));
  EXPECT_EQ(KqBubbleView::neededHeightForText("你好"), one.height + 24);
  EXPECT_EQ(KqBubbleView::neededSizeForText(""), ui::Size(35, 12));
  // A long text wraps at 70 % of the screen's width.
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "长";
  EXPECT_LE(KqBubbleView::textSizeForText(longText).width, 0.7 * 375);
  EXPECT_GT(KqBubbleView::textSizeForText(longText).height, one.height);
}

TEST_F(BubbleTest, CellHeights) {
  double text = KqBubbleView::neededHeightForText("你好");
  struct Case {
    bool timestamp, avatar, subtitle;
    double height;
  };
  // Every height starts from 5. A timestamp and a subtitle add 15 each, and an avatar holds the
  // content to at least 50: all three give 5 + 15 + 15 + 50 = 85.
  for (auto c : {Case{false, false, false, 5 + text}, Case{true, false, false, 20 + text},
                 Case{true, false, true, 35 + text}, Case{false, true, false, 55}, Case{true, true, true, 85}}) {
    // The fixed heights of the avatar cases hold only while the text is lower than the avatar's
    // 50.
    ASSERT_LT(text, 50);
    EXPECT_EQ(KqBubbleMessageCell::neededHeightForBubbleMessageCellWithText("你好", c.timestamp, c.avatar, c.subtitle),
              c.height)
        << c.timestamp << c.avatar << c.subtitle;
  }
  EXPECT_EQ(KqBubbleMessageCell::neededHeightForImage(nullptr, true, false), 15 + 180 + 12);
}

TEST_F(BubbleTest, PictureSizesFollowTheScreen) {
  useScreen(320, 568);
  // A null picture still gets a full size, not zero, and the cell adds 12 to its height: 180 + 12
  // = 192.
  EXPECT_EQ(KqBubbleView::imageSizeForImage(nullptr), ui::Size(190, 180));
  EXPECT_EQ(KqBubbleView::cellHeightForImage(nullptr), 192);
}

TEST_F(BubbleTest, CapInsetsPerStyle) {
  struct Case {
    unsigned style;
    bool outgoing;
    ui::EdgeInsets insets;
  };
  // Only the second inset of style 3 depends on the direction, 18 outgoing and 25 incoming. Style
  // 7 gets zero insets.
  for (auto c : {Case{3, true, {15, 18, 16, 23}}, Case{3, false, {15, 25, 16, 23}}, Case{1, true, {15, 20, 15, 20}},
                 Case{1, false, {15, 20, 15, 20}}, Case{4, false, {15, 25, 16, 23}}, Case{7, true, {}}})
    EXPECT_EQ(KqBubbleImageViewFactory::classicBubbleImageCapInsetsForStyle(c.style, c.outgoing), c.insets)
        << c.style << c.outgoing;
  auto view = KqBubbleImageViewFactory::classicBubbleImageViewForStyle(3, false);
  ASSERT_TRUE(view->image() && view->highlightedImage());
  EXPECT_EQ(view->image()->capInsets(), (ui::EdgeInsets{15, 25, 16, 23}));
  // Style 9 still yields a view, only without an image, so a caller has to test the image and not
  // the view.
  EXPECT_FALSE(KqBubbleImageViewFactory::classicBubbleImageViewForStyle(9, true)->image());
}

TEST_F(BubbleTest, DarkenedColours) {
  struct Case {
    ui::Color in, out;
  };
  // Each colour channel loses 0.12 and stops at zero, and alpha is kept: 0.5 becomes 0.38, while
  // 0.1 and 0.05 become 0.
  for (auto c : {Case{ui::Color::white(1, 0.5), ui::Color::rgba(0.88, 0.88, 0.88, 0.5)},
                 Case{ui::Color::rgba(0.1, 0.5, 0.05), ui::Color::rgba(0, 0.38, 0)}})
    EXPECT_EQ(kq_darkenColorWithValue(c.in, 0.12), c.out) << c.in.description();
  EXPECT_EQ(kq_bubbleBlueColor(), ui::Color::rgba(0.06, 0.53, 1.0));
}

TEST_F(BubbleTest, BubblesHugTheirSide) {
  for (unsigned type : {KqBubbleMessageTypeIncoming, KqBubbleMessageTypeOutgoing}) {
    auto image = KqBubbleImageViewFactory::classicBubbleImageViewForType(type, 3);
    auto bubble = KqBubbleView::create(ui::Rect(0, 0, 300, 100), type, KqBubbleMediaTypeText, image);
    bubble->textView()->setText("好");
    bubble->layoutIfNeeded();
    ui::Rect f = image->frame();
    ui::Size needed = KqBubbleView::neededSizeForText("好");
    EXPECT_EQ(
        f, ui::Rect(type == KqBubbleMessageTypeOutgoing ? 300 - needed.width : 0, 8, needed.width, needed.height + 8));
    // Incoming text is moved right by 12.5 points, and the result is floored to 12.
    double textX = f.origin.x + (type == KqBubbleMessageTypeIncoming ? 25 / 2.0 : 0);
    EXPECT_EQ(bubble->textView()->frame().origin.x, std::floor(textX)) << type;
  }
  auto voice = KqBubbleView::create(ui::Rect(0, 0, 300, 100), KqBubbleMessageTypeIncoming, KqBubbleMediaTypeVoice,
                                    std::make_shared<ui::ImageView>());
  EXPECT_EQ(voice->textView(), nullptr);
  // Without text the bubble falls back to the empty text's 35 by 12, plus the 8 points of extra
  // height: 35 by 20.
  EXPECT_EQ(voice->bubbleFrame(), ui::Rect(0, 8, 35, 20));
}

TEST_F(BubbleTest, RoundAvatarFillsTheInsetSquare) {
  auto avatar = KqAvatarImageFactory::avatarImage(ui::Image::filled(100, 100, 0xff0000ff), true);
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->size(), ui::Size(55, 55));
  const auto& px = avatar->rgba();
  // Takes points and reads the alpha byte, the last of four per pixel, at two pixels a point:
  // (5.5, 5.5) is pixel (11, 11).
  auto alphaAt = [&](double x, double y) {
    int ix = static_cast<int>(x * 2), iy = static_cast<int>(y * 2);
    return px[(static_cast<size_t>(iy) * avatar->pixelWidth() + ix) * 4 + 3];
  };
  EXPECT_EQ(alphaAt(27.5, 27.5), 255);  // the middle of the 45-point square at (5, 5)
  EXPECT_EQ(alphaAt(5.5, 5.5), 0);      // its corner lies outside the circle
  EXPECT_EQ(alphaAt(2, 27), 0);         // the inset stays clear
  auto square = KqAvatarImageFactory::avatarImage(ui::Image::filled(100, 100, 0xff0000ff), false);
  // Pixel (11, 11), clear in the round avatar, is filled here because the square one is not
  // clipped.
  EXPECT_EQ(square->rgba()[(static_cast<size_t>(11) * square->pixelWidth() + 11) * 4 + 3], 255);
}

TEST_F(BubbleTest, MessageSoundsReachTheSystemSoundService) {
  KqMessageSoundEffect::playMessageSentSound();
  KqMessageSoundEffect::playMessageReceivedAlert();
  KqMessageSoundEffect::playMessageSentSound();
  const auto& played = media::SystemSound::shared().played();
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[0].file, "message-sent.aiff");
  EXPECT_EQ(played[1].file, "message-received.aiff");
  EXPECT_EQ(played[1].kind, media::SystemSound::Kind::Alert);
  // Three plays of two files leave two registrations: the repeated sound reuses its first one.
  EXPECT_EQ(media::SystemSound::shared().registeredCountForTesting(), 2u);
}

}  // namespace bubble_test
