#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextInput.h"

#include <memory>
#include <optional>
#include <string>

// Message type: 0 incoming (bubble on the left), 1 outgoing (bubble on the right).
// Media type: 1 text, 2 picture, 3 voice.
enum KqBubbleMessageType : unsigned { KqBubbleMessageTypeIncoming = 0, KqBubbleMessageTypeOutgoing = 1 };
enum KqBubbleMediaType : unsigned {
  KqBubbleMediaTypeText = 1,
  KqBubbleMediaTypePicture = 2,
  KqBubbleMediaTypeVoice = 3
};

// A bubble picture behind a text, aligned right for outgoing and left for incoming messages.
class KqBubbleView : public ui::View {
 public:
  static std::shared_ptr<KqBubbleView> create(const ui::Rect& frame, unsigned bubbleType, unsigned mediaType,
                                              std::shared_ptr<ui::ImageView> bubbleImageView);
  KqBubbleView(const ui::Rect& frame, unsigned bubbleType);
  ~KqBubbleView() override;

  unsigned type() const { return type_; }
  ui::ImageView* bubbleImageView() const { return bubbleImageView_.lock().get(); }
  ui::TextView* textView() const { return textView_.lock().get(); }
  void setFont(const ui::Font& font);
  ui::Font font();
  const Json& data() const;
  void setData(const Json& data);

  ui::Rect bubbleFrame() const;
  void layoutSubviews() override;

  // The font every bubble takes unless given one (the appearance setting of the class).
  static void setAppearanceFont(std::optional<ui::Font> font);
  static std::optional<ui::Font> appearanceFont();

  static ui::Size textSizeForText(const std::string& text);
  static ui::Size neededSizeForText(const std::string& text);
  static double neededHeightForText(const std::string& text);
  static ui::Size imageSizeForImage(const ui::ImageRef& image);
  static ui::Size bubbleSizeForImage(const ui::ImageRef& image);
  static double cellHeightForImage(const ui::ImageRef& image);

  std::string className() const override { return "KqBubbleView"; }

 private:
  void setup(unsigned mediaType, std::shared_ptr<ui::ImageView> bubbleImageView);
  unsigned type_ = 0;
  std::weak_ptr<ui::ImageView> bubbleImageView_;
  std::weak_ptr<ui::TextView> textView_;
  std::optional<ui::Font> font_;
  std::unique_ptr<Json> data_;
};
