/*
 * Builds, measures and fills the row of one post in a live report's feed. Each fill with an item
 * measures the text and the picture, keeps the two heights in textContentViewConstraintHeight and
 * imageHigh, and ends in layoutParts, which derives the frames and the row height from them. The
 * static measuring methods need no cell, so a caller can ask for a height before a row exists.
 */
#include "view/content/LiveGraphicViewCell.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/common/DateTool.h"
#include "view/common/ViewTool.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

#include <cfloat>

namespace {

// Measuring and filling both pass this colour, so textHeight and updateCell give heightNSString
// the same attributes.
ui::Color liveTextColor() { return ui::Color::rgb255(68, 68, 68); }

ui::Nib::Objects buildLiveGraphicViewCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<LiveGraphicViewCell>();
  cell->setFrame(ui::Rect(0, 0, w, 120));
  cell->setBackgroundColor(ui::Color::white());
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  cell->authImage = AutoZoomImageView::initWithFrame(ui::Rect(10, 10, 34, 34));
  content.addSubview(cell->authImage);
  cell->auth = std::make_shared<ui::Label>(ui::Rect(LiveGraphicViewCell::kContentLeft, 10, w - 110, 18));
  cell->auth->setFont(ui::Font::systemFont(14));
  cell->auth->setTextColor(ui::Color::rgb255(63, 92, 169));
  content.addSubview(cell->auth);
  cell->time = std::make_shared<ui::Label>(ui::Rect(LiveGraphicViewCell::kContentLeft, 30, 160, 14));
  cell->time->setFont(ui::Font::systemFont(11));
  cell->time->setTextColor(ui::Color::rgb255(164, 164, 164));
  content.addSubview(cell->time);
  cell->shareCellBtn = std::make_shared<ui::Button>(ui::Rect(w - 50, 6, 44, 36));
  cell->shareCellBtn->setTitle(std::string("分享"), ui::ControlStateNormal);
  cell->shareCellBtn->setImage(ui::Image::named("web_share"), ui::ControlStateNormal);
  content.addSubview(cell->shareCellBtn);
  cell->textContentView = std::make_shared<ui::TextView>(ui::Rect(
      LiveGraphicViewCell::kContentLeft, LiveGraphicViewCell::kTextTop, w - LiveGraphicViewCell::kContentInset, 20));
  cell->textContentView->setBackgroundColor(ui::Color::clear());
  content.addSubview(cell->textContentView);
  cell->contentLiveOrImage = std::make_shared<ui::View>(
      ui::Rect(LiveGraphicViewCell::kContentLeft, 70, w - LiveGraphicViewCell::kContentInset, 0));
  content.addSubview(cell->contentLiveOrImage);
  cell->contentImageView = std::make_shared<ui::View>(ui::Rect(0, 0, w - LiveGraphicViewCell::kContentInset, 0));
  cell->contentLiveOrImage->addSubview(cell->contentImageView);
  cell->play = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 40, 40));
  cell->play->setImage(ui::Image::named("slide_play"));
  cell->play->setHidden(true);
  cell->contentLiveOrImage->addSubview(cell->play);
  // Added last, so it lies over the picture and the play mark and takes the taps.
  cell->playOrImages = std::make_shared<ui::Button>(ui::Rect(0, 0, w - LiveGraphicViewCell::kContentInset, 0));
  cell->contentLiveOrImage->addSubview(cell->playOrImages);
  return {cell};
}

}  // namespace

// Measures in a throwaway text view with the width, font and line spacing updateCell uses; a
// change to one has to be made in the other, or rows get the wrong height for their text.
double LiveGraphicViewCell::textHeight(const std::string& content, double screenWidth) {
  auto measure = std::make_shared<ui::TextView>(ui::Rect(0, 0, screenWidth - kContentInset, 20));
  measure->setText(content);
  return ViewTool::heightNSString(content, measure.get(), static_cast<float>(kLineSpacing),
                                  ui::Font::systemFont(kTextFontSize), liveTextColor(),
                                  static_cast<float>(screenWidth - kContentInset));
}

// Scales in doubles: a 640 × 480 picture on a 320-wide screen has a 255-wide box and gets 255 /
// 640 * 480 = 191.25. Integer division would make the factor 0.
double LiveGraphicViewCell::pictureHeight(const ContentModel& item, double screenWidth) {
  const double w = static_cast<double>(foundation::integerValue(item.width.value_or("")));
  const double h = static_cast<double>(foundation::integerValue(item.height.value_or("")));
  const double boxWidth = screenWidth - kContentInset;
  // A size the server did not give (or gave as 0 wide) cannot be scaled: a 4:3 box.
  if (w <= 0) return boxWidth * 3 / 4;
  return boxWidth / w * h;
}

void LiveGraphicViewCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (contentLiveOrImage) {
    contentLiveOrImage->layer().cornerRadius = 5;
    contentLiveOrImage->setClipsToBounds(true);
  }
  if (authImage) {
    authImage->layer().borderWidth = 1;
    authImage->layer().borderColor = ui::Color::white();
    authImage->layer().cornerRadius = authImage->frame().width() / 2;
    authImage->setClipsToBounds(true);
  }
}

// A null item leaves the row as it was. rollHighBlock has to be set before the call, since it runs
// during the fill.
void LiveGraphicViewCell::updateCell(const std::shared_ptr<ContentModel>& item) {
  if (!item) return;
  const double w = ui::Screen::mainBounds().width();
  if (authImage) authImage->setImageUrl(item->avatar.value_or(""), ui::Image::named("uc_default_head"));
  if (auth) auth->setText(item->nickname.value_or(""));
  if (time) time->setText(DateTool::formatNewsDate(foundation::integerValue(item->create_time.value_or("0"))));
  if (textContentView) {
    textContentView->setText(item->content.value_or(""));
    const double t = ViewTool::heightNSString(item->content.value_or(""), textContentView.get(),
                                              static_cast<float>(kLineSpacing), ui::Font::systemFont(kTextFontSize),
                                              liveTextColor(), static_cast<float>(w - kContentInset));
    textContentViewConstraintHeight = t;
    if (rollHighBlock) rollHighBlock(t);
  }
  // The picture view is made anew at each fill, so the old one goes first; otherwise pictures
  // would pile up in the box. A new view also starts without the alpha a video set.
  if (picture_) {
    picture_->removeFromSuperview();
    picture_.reset();
  }
  // The width alone decides whether there is a picture: text that is present but reads 0 still
  // gets one, in the 4:3 box.
  if (item->width && !item->width->empty()) {
    imageHigh = pictureHeight(*item, w);
    // One less than the box; the clamp keeps a picture of height 0 from getting -1.
    picture_ = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, w - kContentInset, std::max(0.0, imageHigh - 1)));
    picture_->setType(2);
    picture_->setImageUrl(item->image.value_or(""), EditionImages::getCurrentBundleImage("news_bj_1"));
    if (contentImageView) contentImageView->addSubview(picture_);
    const bool isVideo = item->video && !item->video->empty();
    if (play) play->setHidden(!isVideo);
    // Black showing through a picture at 0.7 opacity is what dims it.
    if (isVideo) {
      if (contentImageView) contentImageView->setBackgroundColor(ui::Color::black());
      picture_->setAlpha(0.7);
    }
  } else {
    if (play) play->setHidden(true);
    imageHigh = 0;
  }
  layoutParts();
}

// Where the interface file's constraints put the parts once the text and picture heights are known.
void LiveGraphicViewCell::layoutParts() {
  const double w = ui::Screen::mainBounds().width();
  const double boxWidth = w - kContentInset;
  if (textContentView)
    textContentView->setFrame(ui::Rect(kContentLeft, kTextTop, boxWidth, textContentViewConstraintHeight));
  const double pictureTop = kTextTop + textContentViewConstraintHeight;
  if (contentLiveOrImage) contentLiveOrImage->setFrame(ui::Rect(kContentLeft, pictureTop, boxWidth, imageHigh));
  if (contentImageView) contentImageView->setFrame(ui::Rect(0, 0, boxWidth, imageHigh));
  if (playOrImages) playOrImages->setFrame(ui::Rect(0, 0, boxWidth, imageHigh));
  // The mark is a child of the picture box, so its centre is given in the box's own coordinates.
  if (play) play->setCenter({boxWidth / 2, imageHigh / 2});
  // Text of 40 and a picture of 191.25 put the picture at 90 and make the row 90 + 191.25 + 20 =
  // 301.25; without a picture it is 110.
  const double rowHeight = pictureTop + imageHigh + 20;
  // The origin is kept, since the table places the row; only the size changes here.
  setFrame(ui::Rect(frame().x(), frame().y(), w, rowHeight));
  contentView().setFrame(ui::Rect(0, 0, w, rowHeight));
}

TVAPP_INTERFACE_REGISTRATIONS(LiveGraphicViewCell) {
  ui::Nib::registerBuilder(LiveGraphicViewCell::kInterfaceFile, buildLiveGraphicViewCell);
}
