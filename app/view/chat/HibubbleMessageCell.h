#pragma once

#include "view/chat/HiBubblePopMenuDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class HiImageView;
namespace ui {
class RichTextView;
}

// One message of the chat or of the station's notices as a bubble: incoming on the left, outgoing
// on the right, holding a text, a picture or a voice clip under a name and time line. The bubble
// sits 24 points above the row's bottom, so rows of (content height + 64) leave 9 points on top.
//
// Content is a Json by what it holds: a string is a text, a binary value picture bytes, a number
// the seconds of a voice clip; the chat's placeholders stand for media being fetched or failed.
class HibubbleMessageCell : public ui::TableViewCell {
 public:
  enum BubbleType : unsigned { Incoming = 0, Outgoing = 1 };
  enum MediaType : unsigned { Text = 1, Picture = 2, Voice = 3 };

  // The accessibility name of the send-failed marker (a tap on it sends the message again).
  static constexpr const char* kReSubmitName = "重新发送";
  static constexpr double kMaxContentWidth = 228;
  static constexpr double kMaxPictureHeight = 200;
  static constexpr double kPlaceholderWidth = 140;
  static constexpr double kPlaceholderHeight = 32;
  static constexpr double kBubbleBottomMargin = 24;
  static constexpr const char* kReceivingText = "数据传输中...";
  static constexpr const char* kReceiveErrorText = "数据传输错误";

  // A cell of the default style built for the given message.
  static std::shared_ptr<HibubbleMessageCell> create(unsigned bubbleType, bool hasTimestamp, unsigned mediaType,
                                                     const Json& content, std::string reuseIdentifier);
  explicit HibubbleMessageCell(std::string reuseIdentifier);
  ~HibubbleMessageCell() override;

  // Stores the row's height and types and builds the cell again from nothing.
  void configCellWithBubbleType(unsigned bubbleType, bool hasTimestamp, unsigned mediaType, const Json& content,
                                double cellHeight);
  // Seconds since 1970: the date (no time) above an incoming message.
  void setTimestamp(double date);
  void setContentText(const std::string& text);
  void setContentImageWithData(const std::string& bytes);
  void setContentAudio(const Json& seconds);
  void setSendName(const std::string& name);
  void setRecvTime(const std::string& time);
  // Shows the send-failed mark of an outgoing message.
  void ShowReSubmitView();
  // One tap recogniser for the cell, replacing the one of an earlier call; the cell's tag is `tag`.
  void addTapWithTarget(std::function<void(ui::TapGestureRecognizer&)> action, int64_t tag);

  HiBubblePopMenuDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(HiBubblePopMenuDelegate* value) { delegate_.set(value); }

  // Content measures.
  static ui::Size neededSizeForContent(unsigned mediaType, const Json& content);
  static ui::Size textSizeForText(const std::string& text);
  // Fits a size inside a box without ever enlarging it.
  static ui::Size calcImageScaleSize(ui::Size size, double maxWidth, double maxHeight);
  // The picture redrawn at a size (scale 1).
  static ui::ImageRef originImage(const ui::ImageRef& image, ui::Size size);
  // Whether content is one of the placeholders of its media type.
  static bool isReceivingPlaceholder(unsigned mediaType, const Json& content);
  static bool isErrorPlaceholder(unsigned mediaType, const Json& content);
  // Picture bytes as content.
  static Json pictureContent(const std::string& bytes);

  unsigned type() const { return type_; }
  unsigned mediaType() const { return mediaType_; }
  double height() const { return height_; }
  ui::ImageView* headIcon() const { return headIcon_.get(); }
  ui::Label* dateLabel() const { return dateLabel_.get(); }
  ui::ImageView* bubbleView() const { return bubbleImage_.lock().get(); }
  // The send-failed marker of an outgoing message; null for an incoming one.
  ui::ImageView* reSubmitView() const { return reSubmit_.get(); }
  ui::Label* nameLabel() const { return nameLabel_.get(); }
  ui::Label* timeLabel() const { return timeLabel_.get(); }
  // The rich text of a text message, or the text of a placeholder.
  ui::Label* messageTextView() const { return messageTextView_.get(); }
  ui::RichTextView* richTextView() const;
  ui::ImageView* pictureView() const { return imageView_.get(); }
  HiImageView* wavImageView() const { return voiceAnimate_.lock().get(); }
  const std::shared_ptr<HiImageView> wave() const { return voiceAnimate_.lock(); }
  ui::Label* voiceTimeLabel() const { return voiceTimeLable_.get(); }

  void layoutSubviews() override;
  std::string className() const override { return "HibubbleMessageCell"; }

 private:
  void configureWithType(unsigned bubbleType, bool hasTimestamp, unsigned mediaType, const Json& content);
  void configureBubbleByContent(unsigned bubbleType, unsigned mediaType, const Json& content);
  void fillBubbleView(unsigned bubbleType, unsigned mediaType, ui::ImageView& bubble, ui::Size contentSize);
  void showPlaceholder(const std::string& text);
  void resetCell();
  // Keeps the time clear of the sender's name on the head line.
  void fitHeadLine();
  // The receive time as given, before the head line shortened it.
  std::string recvTime_;

  unsigned type_ = Incoming;
  unsigned mediaType_ = Text;
  double height_ = 0;
  std::shared_ptr<ui::ImageView> headIcon_;
  std::shared_ptr<ui::Label> dateLabel_;
  std::weak_ptr<ui::ImageView> bubbleImage_;
  std::shared_ptr<ui::Label> nameLabel_, timeLabel_;
  std::shared_ptr<ui::ImageView> separatorLine_;
  std::shared_ptr<ui::Label> messageTextView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::weak_ptr<HiImageView> voiceAnimate_;
  std::shared_ptr<ui::Label> voiceTimeLable_;
  std::shared_ptr<ui::ImageView> reSubmit_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  ui::DelegateRef<HiBubblePopMenuDelegate> delegate_;
};
