/*
 * Declares the message row and the contract between it and its table. Which parts a row has is
 * fixed when it is created and is encoded in the reuse identifier; later calls only fill those
 * parts. The subviews belong to the view tree and are held here by weak pointers, so every access
 * allows for a part that is absent.
 */
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "view/chat/KqBubbleView.h"

#include <memory>
#include <optional>
#include <string>

// The chat kit's default message row: an optional timestamp on top, the bubble, an optional avatar
// beside it and an optional subtitle under it.
class KqBubbleMessageCell : public ui::TableViewCell {
 public:
  // Use this rather than the constructor, which leaves a cell without bubble and labels, where the
  // setters find nothing to fill.
  static std::shared_ptr<KqBubbleMessageCell> create(unsigned bubbleType,
                                                     std::shared_ptr<ui::ImageView> bubbleImageView, bool hasTimestamp,
                                                     bool hasAvatar, bool hasSubtitle, unsigned mediaType,
                                                     std::string reuseIdentifier);
  explicit KqBubbleMessageCell(std::string reuseIdentifier);
  ~KqBubbleMessageCell() override;

  // These four return null for a part the row lacks. The bare pointer does not keep the view
  // alive, so don't store it: an avatar, for one, goes when the cell is reused.
  KqBubbleView* bubbleView() const { return bubbleView_.lock().get(); }
  ui::Label* timestampLabel() const { return timestampLabel_.lock().get(); }
  ui::ImageView* avatarImageView() const { return avatarImageView_.lock().get(); }
  ui::Label* subtitleLabel() const { return subtitleLabel_.lock().get(); }

  void setMessage(const std::optional<std::string>& message);
  // Seconds since 1970; none clears the label.
  void setTimestamp(std::optional<double> date);
  void setSubtitle(const std::optional<std::string>& subtitle);
  // Moves the given view to the avatar's place and size, even in a row created without an avatar.
  void setAvatarImageView(const std::shared_ptr<ui::ImageView>& avatar);
  void setMedia(const Json& media);
  void setBackgroundColor(std::optional<ui::Color> color) override;
  unsigned messageType() const;

  // Pass the same flags as to create, or the height won't fit the parts of the row.
  static double neededHeightForBubbleMessageCellWithText(const std::string& text, bool timestamp, bool avatar,
                                                         bool subtitle);
  static double neededHeightForImage(const ui::ImageRef& image, bool timestamp, bool avatar);
  // "MessageCell_<type>_<timestamp>_<avatar>_<subtitle>", the flags as 0 or 1: rows alike share cells.
  static std::string defaultReuseIdentifier(unsigned type, bool timestamp, bool avatar, bool subtitle);
  // The timestamp label's text for a time.
  static std::string timestampText(double date);

  // The copy menu: the owner of the table attaches a long-press recogniser with this as its action.
  bool canBecomeFirstResponder() const override { return true; }
  // Copies the text of the bubble, then gives up first responder and announces that the menu
  // hides.
  void copy();
  void handleLongPressGesture(ui::LongPressGestureRecognizer* recognizer);
  void handleMenuWillShowNotification(const foundation::Notification& note);
  void handleMenuWillHideNotification(const foundation::Notification& note);

  void prepareForReuse() override;
  void layoutSubviews() override;
  std::string className() const override { return "KqBubbleMessageCell"; }

  // The names are those UIKit uses for its menu controller; here the cell itself posts them.
  static constexpr const char* kMenuWillShowNotification = "UIMenuControllerWillShowMenuNotification";
  static constexpr const char* kMenuWillHideNotification = "UIMenuControllerWillHideMenuNotification";

 private:
  void setup();
  void configure(unsigned type, std::shared_ptr<ui::ImageView> bubbleImageView, bool timestamp, bool avatar,
                 unsigned mediaType, bool subtitle);
  void configureTimestampLabel();
  void configureSubtitleLabelForMessageType(unsigned type);
  void configureAvatarImageView(const std::shared_ptr<ui::ImageView>& avatar, unsigned type);

  // Weak, since the content view owns the subviews: once a view is removed and released, lock()
  // gives null.
  std::weak_ptr<KqBubbleView> bubbleView_;
  std::weak_ptr<ui::Label> timestampLabel_, subtitleLabel_;
  std::weak_ptr<ui::ImageView> avatarImageView_;
  std::optional<ui::Rect> menuTarget_;
};
