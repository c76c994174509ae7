/*
 * Measures a chat message and builds it as a bubble. configCellWithBubbleType empties a reused
 * cell, stores the row's height and types and builds the views; the setters then fill in text,
 * picture, seconds, name and time, and do nothing where the view they need is absent. Size flows
 * from neededSizeForContent to the bubble's frame, which is anchored to the bottom of the row, and
 * from there to the parts inside. Content that stands for media in transfer or failed gets a line
 * of text in place of its media views.
 */
#include "view/chat/HibubbleMessageCell.h"

#include "service/message/specialcode.h"
#include "view/chat/HiImageView.h"
#include "view/chat/KqMessageInputView.h"
#include "view/chat/KqMessageTextView.h"
#include "view/chat/KqMessagesView.h"

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ImageFilter.h"
#include "platform/ui/RichTextView.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace hibubble {

// 228 / 90 is about 2.53 points a second: a 30 s clip measures 76 and a 60 s clip 152. Clips of up
// to 55 s stay under kPlaceholderWidth and so share the minimum bubble width.
constexpr double kVoiceWidthPerSecond = HibubbleMessageCell::kMaxContentWidth / 90;
// Equal to kPlaceholderWidth plus kBubbleWidthExtra (140 + 12), so the width does not jump where
// configureBubbleByContent passes from the minimum to the measured width. Change them together.
constexpr double kMinBubbleWidth = 152;
// The height around the content. fillBubbleView starts a picture at 27, which leaves 4 points
// below it; a text starts at 31 but is made 4 points shorter, so it ends at the same place.
constexpr double kBubbleHeightExtra = 31;
constexpr double kBubbleWidthExtra = 12;
constexpr double kTimeLabelWidth = 110;
// The least space between the time and the sender's name on the bubble's head line.
constexpr double kHeadLineGap = 6;
// How far the time may shrink to keep clear of the name.
constexpr double kTimeMinimumScale = 0.6;

// A picture stretched by its left cap and top cap: only the point just past both caps stretches,
// so the tail and the rounded corners keep their shape.
ui::ImageRef stretchable(const std::string& name, double leftCap, double topCap) {
  auto image = ui::Image::named(name);
  if (!image) return nullptr;
  const ui::Size size = image->size();
  // With a left cap of 6, a picture 40 points wide gets a right cap of 33, and one column is left
  // to stretch. A picture smaller than its caps gets an inset of 0 instead of a negative one.
  return image->resizableImageWithCapInsets(
      {topCap, leftCap, std::max(0.0, size.height - topCap - 1), std::max(0.0, size.width - leftCap - 1)});
}

// The content must hold a binary value; the callers here test is_binary() first.
std::string bytesOf(const Json& content) {
  const auto& binary = content.get_binary();
  return std::string(binary.begin(), binary.end());
}

}  // namespace hibubble

HibubbleMessageCell::HibubbleMessageCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<HibubbleMessageCell> HibubbleMessageCell::create(unsigned bubbleType, bool hasTimestamp,
                                                                 unsigned mediaType, const Json& content,
                                                                 std::string reuseIdentifier) {
  auto cell = std::make_shared<HibubbleMessageCell>(std::move(reuseIdentifier));
  cell->configureWithType(bubbleType, hasTimestamp, mediaType, content);
  return cell;
}

HibubbleMessageCell::~HibubbleMessageCell() = default;

Json HibubbleMessageCell::pictureContent(const std::string& bytes) {
  return Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// A placeholder travels as ordinary content of its media type: particular bytes for a picture, a
// particular number for a voice clip. It therefore has to be recognised before the bytes are
// decoded or the number is used as a length. Text has no placeholder.
bool HibubbleMessageCell::isReceivingPlaceholder(unsigned mediaType, const Json& content) {
  if (mediaType == Picture && content.is_binary()) return isImgRecvingCode(hibubble::bytesOf(content));
  if (mediaType == Voice && content.is_number()) return isSoundRecvingCode(content.get<double>());
  return false;
}

bool HibubbleMessageCell::isErrorPlaceholder(unsigned mediaType, const Json& content) {
  if (mediaType == Picture && content.is_binary()) return isImgRecvErrCode(hibubble::bytesOf(content));
  if (mediaType == Voice && content.is_number()) return isSoundRecvErrCode(content.get<double>());
  return false;
}

// Content whose Json type does not match its media type, and picture bytes that do not decode,
// measure 0 by 0; the bubble is then 152 wide and 31 high. A text gets 16 points added each way,
// so 58 by 20 becomes 74 by 36.
ui::Size HibubbleMessageCell::neededSizeForContent(unsigned mediaType, const Json& content) {
  const bool placeholder = isReceivingPlaceholder(mediaType, content) || isErrorPlaceholder(mediaType, content);
  if (mediaType == Voice && content.is_number()) {
    if (placeholder) return {kPlaceholderWidth, kPlaceholderHeight};
    return {content.get<double>() * hibubble::kVoiceWidthPerSecond, kPlaceholderHeight};
  }
  if (mediaType == Picture && content.is_binary()) {
    if (placeholder) return {kPlaceholderWidth, kPlaceholderHeight};
    auto image = ui::Image::withData(hibubble::bytesOf(content));
    if (!image) return {0, 0};
    return calcImageScaleSize(image->size(), kMaxContentWidth, kMaxPictureHeight);
  }
  if (mediaType == Text && content.is_string()) {
    ui::Size text = textSizeForText(content.get<std::string>());
    return {text.width + 16, text.height + 16};
  }
  return {0, 0};
}

ui::Size HibubbleMessageCell::textSizeForText(const std::string& text) {
  // The larger of the two line counts sets the height limit, so the smaller one cannot cut the
  // measurement short.
  const unsigned lines = std::max(KqMessageTextView::numberOfLinesForMessage(text), kq_numberOfLines(text));
  const double heightLimit = lines * KqMessageInputView::textViewLineHeight();
  ui::Size measured = ui::TextMeasurer::boundingSize(text, ui::Font::systemFont(16), kMaxContentWidth, heightLimit);
  // Integral, as a bounding rectangle is made before use.
  const double height = std::ceil(measured.height);
  // A height above 25 is taken as more than one line, and such a text gets the full width: 190 by
  // 38.2 becomes 228 by 39. A single line keeps its own width: 57.3 by 19.1 becomes 58 by 20.
  const double width = height > 25 ? kMaxContentWidth : std::ceil(measured.width);
  return {std::round(width), std::round(height)};
}

// Both sides are divided by the same ratio, so the proportions hold. In a box of 228 by 200, 456
// by 100 becomes 228 by 50, and 456 by 800 (ratios 2 and 4) becomes 114 by 200. A limit of zero or
// less returns the size unchanged.
ui::Size HibubbleMessageCell::calcImageScaleSize(ui::Size size, double maxWidth, double maxHeight) {
  if (maxWidth <= 0 || maxHeight <= 0) return size;
  const double rw = size.width / maxWidth, rh = size.height / maxHeight;
  if (rw <= 1 && rh <= 1) return size;
  if (rw <= 1) return {size.width / rh, maxHeight};
  if (rh <= 1) return {maxWidth, size.height / rw};
  const double r = std::max(rw, rh);
  return {size.width / r, size.height / r};
}

ui::ImageRef HibubbleMessageCell::originImage(const ui::ImageRef& image, ui::Size size) {
  if (!image) return nullptr;
  // At least 1 each way, so a very flat picture whose height comes to 0.3 still has a row to draw.
  // If the scaling yields nothing, a placeholder of the same size and name takes its place.
  const int w = std::max(1, static_cast<int>(std::lround(size.width)));
  const int h = std::max(1, static_cast<int>(std::lround(size.height)));
  if (auto scaled = ui::scaledImage(*image, w, h)) return scaled;
  return ui::Image::placeholder(image->name(), {double(w), double(h)});
}

void HibubbleMessageCell::configCellWithBubbleType(unsigned bubbleType, bool hasTimestamp, unsigned mediaType,
                                                   const Json& content, double cellHeight) {
  // Height and type are stored before the build because configureBubbleByContent places the bubble
  // by height_ and showPlaceholder picks its position and colour by type_. resetCell must also
  // come first, since it removes the content view's subviews.
  height_ = cellHeight;
  type_ = bubbleType;
  mediaType_ = mediaType;
  resetCell();
  configureWithType(bubbleType, hasTimestamp, mediaType, content);
}

void HibubbleMessageCell::configureWithType(unsigned bubbleType, bool hasTimestamp, unsigned mediaType,
                                            const Json& content) {
  if (bubbleType == Outgoing) {
    // The bubble comes first because the marker is placed from its frame: 16 points wide and
    // starting 20 to the left, it leaves a gap of 4. An outgoing message gets no date label, so
    // setTimestamp does nothing for it.
    configureBubbleByContent(bubbleType, mediaType, content);
    auto bubble = bubbleImage_.lock();
    const ui::Rect b = bubble ? bubble->frame() : ui::Rect();
    reSubmit_ = std::make_shared<ui::ImageView>(ui::Rect(b.origin.x - 20, b.origin.y + 6, 16, 16));
    reSubmit_->setHidden(true);
    contentView().addSubview(reSubmit_);
  } else if (bubbleType == Incoming) {
    headIcon_ = std::make_shared<ui::ImageView>(hasTimestamp ? ui::Rect(6, 69, 44, 44) : ui::Rect(6, 20, 44, 44));
    if (hasTimestamp) {
      dateLabel_ = std::make_shared<ui::Label>(ui::Rect(98, 6, 120, 15));
      dateLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
      dateLabel_->setBackgroundColor(ui::Color::clear());
      dateLabel_->setTextAlignment(ui::TextAlignment::Center);
      dateLabel_->setTextColor(ui::Color::rgb255(128, 128, 128));
      dateLabel_->setShadowOffset({0, 1});
      dateLabel_->setFont(ui::Font::boldSystemFont(12));
      contentView().addSubview(dateLabel_);
    }
    configureBubbleByContent(bubbleType, mediaType, content);
    // The label was added before the bubble, and a bubble reaching up to it would otherwise lie on
    // top.
    if (dateLabel_) contentView().bringSubviewToFront(dateLabel_.get());
  }
}

void HibubbleMessageCell::configureBubbleByContent(unsigned bubbleType, unsigned mediaType, const Json& content) {
  const ui::Size size = neededSizeForContent(mediaType, content);
  const double bubbleHeight = size.height + hibubble::kBubbleHeightExtra;
  const double bubbleWidth =
      size.width < kPlaceholderWidth ? hibubble::kMinBubbleWidth : size.width + hibubble::kBubbleWidthExtra;
  // Measured from the bottom, so extra row height, as for a date, ends up above the bubble. A 10 s
  // clip makes a bubble 152 by 63; in a row of 96 its top is 96 - 63 - 24 = 9. If outgoing on a
  // screen 320 wide, its x is 320 - 152 - 6 = 162.
  const double top = height_ - bubbleHeight - kBubbleBottomMargin;
  auto bubble = std::make_shared<ui::ImageView>();
  bubble->setUserInteractionEnabled(true);
  if (bubbleType == Outgoing) {
    bubble->setFrame({ui::Screen::mainBounds().width() - bubbleWidth - 6, top, bubbleWidth, bubbleHeight});
    bubble->setImage(hibubble::stretchable("bg_chat_me.png", 6, 30));
  } else {
    bubble->setFrame({10, top, bubbleWidth, bubbleHeight});
    bubble->setImage(hibubble::stretchable("bg_chat_other.png", 10, 30));
  }
  // The member is weak: the local pointer keeps the bubble alive until addSubview hands it to the
  // content view. showPlaceholder has to follow fillBubbleView, because it replaces views made
  // there.
  bubbleImage_ = bubble;
  fillBubbleView(bubbleType, mediaType, *bubble, size);
  contentView().addSubview(bubble);
  if (isReceivingPlaceholder(mediaType, content)) showPlaceholder(kReceivingText);
  if (isErrorPlaceholder(mediaType, content)) showPlaceholder(kReceiveErrorText);
}

void HibubbleMessageCell::fillBubbleView(unsigned bubbleType, unsigned mediaType, ui::ImageView& bubble,
                                         ui::Size contentSize) {
  const bool outgoing = bubbleType == Outgoing;
  const double width = bubble.frame().size.width;
  const double left = outgoing ? 4 : 8;

  // The name ends 16 points from the right edge when outgoing and 8 when incoming. In an outgoing
  // bubble of 152 its frame starts at 76, while the time's runs from 6 to 116; fitHeadLine settles
  // that overlap once the texts are known.
  nameLabel_ = std::make_shared<ui::Label>(ui::Rect(width - (outgoing ? 76 : 68), 4, 60, 15));
  nameLabel_->setTextAlignment(ui::TextAlignment::Right);
  nameLabel_->setTextColor(ui::Color::rgb255(102, 102, 102));
  nameLabel_->setFont(ui::Font::systemFont(14));
  nameLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  bubble.addSubview(nameLabel_);

  timeLabel_ = std::make_shared<ui::Label>(ui::Rect(left + 2, 4, hibubble::kTimeLabelWidth, 15));
  timeLabel_->setTextAlignment(ui::TextAlignment::Left);
  timeLabel_->setTextColor(ui::Color::rgb255(179, 179, 179));
  timeLabel_->setFont(ui::Font::systemFont(14));
  timeLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  bubble.addSubview(timeLabel_);

  separatorLine_ = std::make_shared<ui::ImageView>(ui::Rect(left, 21, width - 12, 2));
  bubble.addSubview(separatorLine_);

  if (mediaType == Text) {
    // contentSize already includes the 16 points added around the text, so this view is the
    // measured text plus 12 each way.
    auto text =
        std::make_shared<ui::RichTextView>(ui::Rect(left + 2, 31, contentSize.width - 4, contentSize.height - 4));
    text->setBackgroundColor(ui::Color::clear());
    text->setTextColor(outgoing ? ui::Color::white() : ui::Color::rgb255(100, 100, 100));
    text->setFont(ui::Font::systemFont(16));
    messageTextView_ = text;
    bubble.addSubview(text);
  } else if (mediaType == Picture) {
    imageView_ = std::make_shared<ui::ImageView>(ui::Rect(left, 27, contentSize.width, contentSize.height));
    bubble.addSubview(imageView_);
  } else if (mediaType == Voice) {
    // The wave and the seconds change sides with the direction: wave on the left when outgoing, on
    // the right when incoming. The bubble owns the wave; voiceAnimate_ is weak and becomes empty
    // once nothing else holds it.
    auto wave = std::make_shared<HiImageView>(outgoing ? ui::Rect(10, 30, 11, 18) : ui::Rect(width - 25, 30, 11, 18));
    if (outgoing)
      wave->setImagesByArray({"wave1_w.png", "wave2_w.png", "wave3_w.png"});
    else
      wave->setImagesByArray({"wave1_b.png", "wave2_b.png", "wave3_b.png"});
    wave->setAnimationDuration(1.0);
    voiceAnimate_ = wave;
    bubble.addSubview(wave);
    voiceTimeLable_ =
        std::make_shared<ui::Label>(outgoing ? ui::Rect(width - 44, 24, 30, 30) : ui::Rect(13, 24, 30, 30));
    voiceTimeLable_->setTextAlignment(ui::TextAlignment::Left);
    voiceTimeLable_->setFont(ui::Font::systemFont(14));
    bubble.addSubview(voiceTimeLable_);
  }
}

// Dropping the media views also switches off their setters: imageView_ and voiceTimeLable_ are
// null, and the plain label is no RichTextView, so richTextView() returns null. Later calls to
// setContentText, setContentImageWithData or setContentAudio leave the placeholder as it is.
void HibubbleMessageCell::showPlaceholder(const std::string& text) {
  auto bubble = bubbleImage_.lock();
  if (!bubble) return;
  auto label =
      std::make_shared<ui::Label>(ui::Rect(type_ == Outgoing ? 12 : 16, 35, kPlaceholderWidth, kPlaceholderHeight));
  label->setBackgroundColor(ui::Color::clear());
  // White reads on the dark outgoing bubble; the light incoming one takes the incoming text colour.
  label->setTextColor(type_ == Outgoing ? ui::Color::white() : ui::Color::rgb255(100, 100, 100));
  label->setFont(ui::Font::boldSystemFont(16));
  label->setText(text);
  bubble->addSubview(label);
  if (messageTextView_) messageTextView_->removeFromSuperview();
  messageTextView_ = label;
  if (imageView_) imageView_->removeFromSuperview();
  imageView_.reset();
  if (auto wave = voiceAnimate_.lock()) wave->removeFromSuperview();
  voiceAnimate_.reset();
  if (voiceTimeLable_) voiceTimeLable_->removeFromSuperview();
  voiceTimeLable_.reset();
}

ui::RichTextView* HibubbleMessageCell::richTextView() const {
  return dynamic_cast<ui::RichTextView*>(messageTextView_.get());
}

void HibubbleMessageCell::setTimestamp(double date) {
  if (dateLabel_) dateLabel_->setText(foundation::formatDate(date, "yyyy年M月d日"));
}

void HibubbleMessageCell::setContentText(const std::string& text) {
  if (auto* rich = richTextView()) rich->setText(text);
}

// The frame was measured from the content the cell was built with, and the picture is drawn to
// that size whatever its own proportions, so the bytes must be of that same picture. Bytes that do
// not decode leave the view unchanged.
void HibubbleMessageCell::setContentImageWithData(const std::string& bytes) {
  if (!imageView_) return;
  auto image = ui::Image::withData(bytes);
  if (!image) return;
  imageView_->setImage(originImage(image, imageView_->frame().size));
}

void HibubbleMessageCell::setContentAudio(const Json& seconds) {
  if (!voiceTimeLable_ || !seconds.is_number()) return;
  voiceTimeLable_->setText(foundation::countText(foundation::jsonText(seconds)) + "\"");
}

void HibubbleMessageCell::setSendName(const std::string& name) {
  if (nameLabel_) nameLabel_->setText(name);
  fitHeadLine();
}

// The full time is kept apart because the label may hold a shortened form. Name and time can be
// set in either order, as both calls fit the line again from the full time.
void HibubbleMessageCell::setRecvTime(const std::string& time) {
  if (!timeLabel_) return;
  recvTime_ = time;
  timeLabel_->setText(time);
  timeLabel_->setFont(ui::Font::systemFont(11));
  fitHeadLine();
}

void HibubbleMessageCell::fitHeadLine() {
  if (!nameLabel_ || !timeLabel_) return;
  // The time ("2026-12-14 11:20:19", about 100 pt) starts at the bubble's left and the name ends at
  // its right; in the narrowest bubble (152 pt) they meet. The time then ends before the name's
  // text begins and shrinks its font to that room, so neither is printed over the other.
  const ui::Rect name = nameLabel_->frame(), time = timeLabel_->frame();
  // The name is right-aligned, so its text begins at the frame's right end less its width; a text
  // wider than the frame counts as the frame's 60 points. In an outgoing bubble of 152, a name 28
  // wide leaves 136 - 28 - 6 - 6 = 96 for the time.
  const double nameText = std::min(name.width(), ui::TextMeasurer::lineWidth(nameLabel_->text(), nameLabel_->font()));
  const double room =
      std::clamp(name.maxX() - nameText - hibubble::kHeadLineGap - time.x(), 0.0, hibubble::kTimeLabelWidth);
  timeLabel_->setFrame(ui::Rect(time.x(), time.y(), room, time.height()));
  timeLabel_->setAdjustsFontSizeToFitWidth(true);
  timeLabel_->setMinimumScaleFactor(hibubble::kTimeMinimumScale);
  // A long name leaves too little room even for the smallest time: the time of day alone is shown
  // (the date is on the day's divider), and nothing rather than a time cut into the name.
  auto fits = [&](const std::string& text) {
    // Tested at the smallest allowed font: a time 100 points wide needs 60 and fits a room of 96.
    return ui::TextMeasurer::lineWidth(text, timeLabel_->font()) * hibubble::kTimeMinimumScale <= room;
  };
  const std::string full = recvTime_.empty() ? timeLabel_->text() : recvTime_;
  // "2026-12-14 11:20:19" is cut to "11:20:19". A time without a space has no shorter form and
  // goes straight to empty.
  const auto space = full.rfind(' ');
  if (fits(full))
    timeLabel_->setText(full);
  else if (space != std::string::npos && fits(full.substr(space + 1)))
    timeLabel_->setText(full.substr(space + 1));
  else
    timeLabel_->setText("");
}

// The marker is built hidden, and a rebuild makes a new hidden one, so a reused row has to call
// this again for a failed message.
void HibubbleMessageCell::ShowReSubmitView() {
  if (!reSubmit_) return;
  reSubmit_->setImage(ui::Image::named("chat_send_failed.png"));
  // Named for the shell and tests: the marker shows no text of its own.
  reSubmit_->setAccessibilityIdentifier(kReSubmitName);
  reSubmit_->setHidden(false);
}

void HibubbleMessageCell::addTapWithTarget(std::function<void(ui::TapGestureRecognizer&)> action, int64_t tag) {
  // resetCell leaves the recogniser on the cell. Without this removal a reused cell would answer
  // one tap twice, once with the action of an earlier message.
  if (tap_) removeGestureRecognizer(tap_.get());
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  tap_->addTarget(this, [action = std::move(action)](ui::GestureRecognizer& recognizer) {
    if (auto* tap = dynamic_cast<ui::TapGestureRecognizer*>(&recognizer)) action(*tap);
  });
  addGestureRecognizer(tap_);
  setTag(tag);
}

void HibubbleMessageCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  auto bubble = bubbleImage_.lock();
  if (!imageView_ || !bubble) return;
  ui::Rect frame = imageView_->frame();
  // Centres the picture: 100 wide in a bubble of 152 has a room of 148 and starts at 24, or 28
  // when incoming. The result depends on the widths alone, not on the current x, so repeated
  // layouts give the same place.
  const double room = bubble->frame().size.width - 4;
  if (frame.size.width < room)
    frame.origin.x = std::floor((room - frame.size.width) / 2) + (type_ == Incoming ? 4 : 0);
  else
    frame.origin.x = 0;
  imageView_->setFrame(frame);
}

void HibubbleMessageCell::resetCell() {
  // The loop runs over a copy, because removing a subview changes the list being walked.
  for (const auto& subview : std::vector(contentView().subviews())) subview->removeFromSuperview();
  setBackgroundColor(ui::Color::clear());
  headIcon_.reset();
  dateLabel_.reset();
  bubbleImage_.reset();
  nameLabel_.reset();
  timeLabel_.reset();
  // fitHeadLine prefers this text to the label's own, so a name set before the new time would
  // otherwise bring back the previous message's time.
  recvTime_.clear();
  separatorLine_.reset();
  messageTextView_.reset();
  voiceAnimate_.reset();
  voiceTimeLable_.reset();
  imageView_.reset();
  reSubmit_.reset();
}
