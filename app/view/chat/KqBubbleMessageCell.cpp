/*
 * Builds and runs one message row. The constructor sets only the plain look; configure then adds
 * the labels, the avatar and the bubble, after which the setters fill whichever of these parts the
 * row was built with. The static height functions let a table size a row without a cell, so their
 * sums must stay in step with the layout. A long press highlights the bubble and starts a chain of
 * notifications that ends when the menu hides.
 */
#include "view/chat/KqBubbleMessageCell.h"

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Pasteboard.h"
#include "view/chat/KqMessagesView.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr double kKqLabelHeight = 15;
constexpr double kKqAvatarSize = 50;
}  // namespace

std::shared_ptr<KqBubbleMessageCell> KqBubbleMessageCell::create(unsigned bubbleType,
                                                                 std::shared_ptr<ui::ImageView> bubbleImageView,
                                                                 bool hasTimestamp, bool hasAvatar, bool hasSubtitle,
                                                                 unsigned mediaType, std::string reuseIdentifier) {
  auto cell = std::make_shared<KqBubbleMessageCell>(std::move(reuseIdentifier));
  // The order differs from create's own: the media type comes before the subtitle flag here. A
  // swap would still compile, because bool and unsigned convert into each other.
  cell->configure(bubbleType, std::move(bubbleImageView), hasTimestamp, hasAvatar, mediaType, hasSubtitle);
  return cell;
}

KqBubbleMessageCell::KqBubbleMessageCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setup();
}

// The observers' lambdas hold a bare this, so they must be gone before the cell is.
KqBubbleMessageCell::~KqBubbleMessageCell() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void KqBubbleMessageCell::setup() {
  // The qualified call colours the row alone; the override in this class would also pass the
  // colour to the content view and the bubble.
  ui::TableViewCell::setBackgroundColor(ui::Color::clear());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setAccessoryType(ui::TableViewCellAccessoryType::None);
}

void KqBubbleMessageCell::configure(unsigned type, std::shared_ptr<ui::ImageView> bubbleImageView, bool timestamp,
                                    bool avatar, unsigned mediaType, bool subtitle) {
  auto& content = contentView();
  double width = content.frame().size.width, height = content.frame().size.height;
  double bubbleY = 0;
  if (timestamp) {
    configureTimestampLabel();
    bubbleY = 14;
  }
  // Must come before the avatar, whose height in the row depends on whether a subtitle label
  // exists.
  if (subtitle) configureSubtitleLabelForMessageType(type);
  double bubbleX = 0, bubbleWidth = width;
  if (avatar) {
    // In a row 320 wide the bubble view is 270 wide and spans 46 to 316 for incoming messages, 4
    // to 274 for outgoing ones, leaving the other side to the avatar.
    bubbleX = type == KqBubbleMessageTypeOutgoing ? 4 : 46;
    bubbleWidth = width - kKqAvatarSize;
    // The type is passed on directly, as messageType() would answer incoming until the bubble
    // exists.
    configureAvatarImageView(std::make_shared<ui::ImageView>(), type);
  }
  // With both labels a row 100 high leaves 70 for the bubble view, which then runs from 14 to 84,
  // just above the subtitle at 85.
  double bubbleHeight = height - (timestamp ? kKqLabelHeight : 0) - (subtitle ? kKqLabelHeight : 0);
  auto bubble = KqBubbleView::create(ui::Rect(bubbleX, bubbleY, bubbleWidth, bubbleHeight), type, mediaType,
                                     std::move(bubbleImageView));
  bubble->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight |
                              ui::AutoresizingFlexibleBottomMargin);
  // Index 0 puts the bubble behind the labels and the avatar added earlier, which its frame
  // overlaps by a few points.
  content.insertSubview(bubble, 0);
  bubbleView_ = bubble;
}

void KqBubbleMessageCell::configureTimestampLabel() {
  auto& content = contentView();
  auto label = std::make_shared<ui::Label>(ui::Rect(5, 5, content.frame().size.width - 10, kKqLabelHeight));
  label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(kq_messagesTimestampColorClassic());
  label->setShadowColor(ui::Color::white());
  label->setShadowOffset({0, 1});
  label->setFont(ui::Font::boldSystemFont(12));
  content.addSubview(label);
  content.bringSubviewToFront(label.get());
  timestampLabel_ = label;
}

void KqBubbleMessageCell::configureSubtitleLabelForMessageType(unsigned type) {
  // The frame stays empty here; layoutSubviews places the label, since it has to follow the row's
  // bottom edge.
  auto label = std::make_shared<ui::Label>(ui::Rect());
  label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(type == KqBubbleMessageTypeOutgoing ? ui::TextAlignment::Right : ui::TextAlignment::Left);
  label->setTextColor(kq_messagesTimestampColorClassic());
  label->setFont(ui::Font::systemFont(12.5));
  contentView().addSubview(label);
  subtitleLabel_ = label;
}

void KqBubbleMessageCell::configureAvatarImageView(const std::shared_ptr<ui::ImageView>& avatar, unsigned type) {
  auto& content = contentView();
  double width = content.frame().size.width, height = content.frame().size.height;
  double x = type == KqBubbleMessageTypeOutgoing ? width - kKqAvatarSize : 0.5;
  // The 65 is the avatar's 50 plus the subtitle's 15, so that the picture sits on top of the
  // subtitle line.
  double y = height - (subtitleLabel_.lock() ? 65 : kKqAvatarSize);
  avatar->setFrame({x, y, kKqAvatarSize, kKqAvatarSize});
  avatar->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                              ui::AutoresizingFlexibleTopMargin);
  content.addSubview(avatar);
  avatarImageView_ = avatar;
}

void KqBubbleMessageCell::setMessage(const std::optional<std::string>& message) {
  // Only text bubbles have a text view; for pictures and voice the message is dropped without an
  // error.
  if (auto bubble = bubbleView_.lock())
    if (auto* text = bubble->textView()) text->setText(message.value_or(""));
  setNeedsLayout();
}

std::string KqBubbleMessageCell::defaultReuseIdentifier(unsigned type, bool timestamp, bool avatar, bool subtitle) {
  char id[64];
  // An outgoing row with timestamp and subtitle but no avatar gives "MessageCell_1_1_0_1".
  std::snprintf(id, sizeof id, "MessageCell_%d_%d_%d_%d", static_cast<int>(type), timestamp ? 1 : 0, avatar ? 1 : 0,
                subtitle ? 1 : 0);
  return id;
}

std::string KqBubbleMessageCell::timestampText(double date) {
  return foundation::formatDate(date, "yyyy年M月d日 HH:mm");
}

void KqBubbleMessageCell::setTimestamp(std::optional<double> date) {
  if (auto label = timestampLabel_.lock()) label->setText(date ? timestampText(*date) : std::string());
}

void KqBubbleMessageCell::setSubtitle(const std::optional<std::string>& subtitle) {
  if (auto label = subtitleLabel_.lock()) label->setText(subtitle.value_or(""));
}

void KqBubbleMessageCell::setAvatarImageView(const std::shared_ptr<ui::ImageView>& avatar) {
  // The old picture leaves the row first, or the two would lie on top of each other. Passing null
  // just removes it.
  if (auto old = avatarImageView_.lock()) old->removeFromSuperview();
  avatarImageView_.reset();
  if (avatar) configureAvatarImageView(avatar, messageType());
}

void KqBubbleMessageCell::setMedia(const Json& media) {
  if (auto bubble = bubbleView_.lock()) bubble->setData(media);
}

void KqBubbleMessageCell::setBackgroundColor(std::optional<ui::Color> color) {
  ui::TableViewCell::setBackgroundColor(color);
  contentView().setBackgroundColor(color);
  if (auto bubble = bubbleView_.lock()) bubble->setBackgroundColor(color);
}

unsigned KqBubbleMessageCell::messageType() const {
  auto bubble = bubbleView_.lock();
  return bubble ? bubble->type() : KqBubbleMessageTypeIncoming;
}

double KqBubbleMessageCell::neededHeightForBubbleMessageCellWithText(const std::string& text, bool timestamp,
                                                                     bool avatar, bool subtitle) {
  // For a text measured 20 high the bubble view asks for 20 + 12 + 12 = 44, so the avatar's 50
  // wins, and with a timestamp the row needs 15 + 5 + 50 = 70. Without an avatar the extra 5
  // matter: the row is 49 high, and the bubble reaches down to 48.
  return (timestamp ? kKqLabelHeight : 0) + (subtitle ? kKqLabelHeight : 0) + 5 +
         std::max(avatar ? kKqAvatarSize : 0, KqBubbleView::neededHeightForText(text));
}

double KqBubbleMessageCell::neededHeightForImage(const ui::ImageRef& image, bool timestamp, bool avatar) {
  // A picture cell is always 192 high, so the avatar never decides: the result is 207 with a
  // timestamp, 192 without.
  return (timestamp ? kKqLabelHeight : 0) +
         std::max(avatar ? kKqAvatarSize : 0, KqBubbleView::cellHeightForImage(image));
}

void KqBubbleMessageCell::handleLongPressGesture(ui::LongPressGestureRecognizer* recognizer) {
  // One press reports several states; acting only on Began starts the menu once. The checks run
  // left to right, so the cell asks to become first responder only for a press that has just
  // begun.
  if (!recognizer || recognizer->state() != ui::GestureState::Began || !becomeFirstResponder()) return;
  auto bubble = bubbleView_.lock();
  if (!bubble) return;
  ui::Rect target = bubble->convertRectToView(bubble->bubbleFrame(), this);
  menuTarget_ = ui::Rect(target.origin.x, target.origin.y + 4, target.size.width, target.size.height - 8);
  if (auto* image = bubble->bubbleImageView()) image->setHighlighted(true);
  // Has to be registered before the post below, or the cell would miss its own notice and never
  // start waiting for the menu to hide.
  foundation::NotificationCenter::defaultCenter().addObserver(
      kMenuWillShowNotification, [this](const foundation::Notification& note) { handleMenuWillShowNotification(note); },
      this);
  // The menu shows at once; its will-show notice comes with it.
  foundation::NotificationCenter::defaultCenter().post(kMenuWillShowNotification, nullptr, nullptr, this);
}

void KqBubbleMessageCell::handleMenuWillShowNotification(const foundation::Notification&) {
  auto& centre = foundation::NotificationCenter::defaultCenter();
  // Each notice is awaited once per press: will-show is dropped here and replaced by will-hide,
  // which drops itself in turn.
  centre.removeObserver(this, kMenuWillShowNotification);
  centre.addObserver(
      kMenuWillHideNotification, [this](const foundation::Notification& note) { handleMenuWillHideNotification(note); },
      this);
}

void KqBubbleMessageCell::handleMenuWillHideNotification(const foundation::Notification&) {
  // Undoes the highlight set by the long press.
  if (auto bubble = bubbleView_.lock())
    if (auto* image = bubble->bubbleImageView()) image->setHighlighted(false);
  menuTarget_.reset();
  foundation::NotificationCenter::defaultCenter().removeObserver(this, kMenuWillHideNotification);
}

void KqBubbleMessageCell::copy() {
  // Without a text view the pasteboard keeps what it had, but the menu is still put away below.
  if (auto bubble = bubbleView_.lock())
    if (auto* text = bubble->textView()) ui::Pasteboard::generalPasteboard().setString(text->text());
  resignFirstResponder();
  // Choosing a menu item puts the menu away.
  foundation::NotificationCenter::defaultCenter().post(kMenuWillHideNotification, nullptr, nullptr, this);
}

void KqBubbleMessageCell::prepareForReuse() {
  ui::TableViewCell::prepareForReuse();
  if (auto bubble = bubbleView_.lock())
    if (auto* text = bubble->textView()) text->setText("");
  if (auto label = timestampLabel_.lock()) label->setText("");
  if (auto label = subtitleLabel_.lock()) label->setText("");
  // The avatar is taken out rather than blanked, so whoever reuses the cell must call
  // setAvatarImageView again. The labels and the bubble stay, because the reuse identifier
  // promises them.
  if (auto avatar = avatarImageView_.lock()) avatar->removeFromSuperview();
  avatarImageView_.reset();
}

void KqBubbleMessageCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  if (auto label = subtitleLabel_.lock()) {
    // Read after the base class has laid out, so that the content view's size is current: at 320
    // by 100 the label gets 5, 85, 310, 15.
    ui::Size s = contentView().frame().size;
    label->setFrame({5, s.height - kKqLabelHeight, s.width - 10, kKqLabelHeight});
  }
}
