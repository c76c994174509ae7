/*
 * Fills a scrolling page with a heading and a description taken from a live or a replay model. The
 * builder makes the views and hands them to the controller. The setters store a model, and every
 * change then runs through showModels, which picks the texts, measures the description and sizes
 * the text view and the scroll area to fit. A model set before the view is loaded is only stored,
 * and viewDidLoad shows it.
 */
#include "view/media/MediaVideoInfoController.h"

#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/media/ReplayModel.h"
#include "view/common/ViewTool.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace {

// The interface file: a scrolling page with the title and the description under it.
ui::Nib::Objects buildMediaVideoInfoController(ui::Responder* owner) {
  const double width = ui::Screen::mainBounds().width();
  auto root = std::make_shared<ui::ScrollView>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::white());
  auto title = std::make_shared<ui::Label>(ui::Rect(5, 10, width - 10, 24));
  title->setFont(ui::Font::boldSystemFont(17));
  title->setTextColor(ui::Color::rgb255(51, 51, 51));
  auto text = std::make_shared<ui::TextView>(ui::Rect(5, 40, width - 10, 0));
  root->addSubview(title);
  root->addSubview(text);
  // The page keeps weak references only, so the label and text view live as long as the root view
  // that holds them as subviews.
  if (auto* page = dynamic_cast<MediaVideoInfoController*>(owner)) {
    page->setTitLabel(title);
    page->setTextView(text);
  }
  return {root};
}

}  // namespace

void MediaVideoInfoController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto* text = textView()) text->setEditable(false);
  showModels();
}

void MediaVideoInfoController::setLiveModel(const std::shared_ptr<LiveModel>& value) {
  liveModel_ = value;
  // Before loading there are no views to fill; viewDidLoad makes the call instead.
  if (isViewLoaded()) showModels();
}

void MediaVideoInfoController::setReplayModel(const std::shared_ptr<ReplayModel>& value) {
  replayModel_ = value;
  if (isViewLoaded()) showModels();
}

void MediaVideoInfoController::showModels() {
  std::string title;
  std::string description;
  if (liveModel_) {
    title = liveModel_->title.value_or("");
    description = liveModel_->description.value_or("");
  }
  if (replayModel_) {
    // A replay overwrites both texts even where its own are missing, so the live channel's title
    // never stands over a replay's description.
    title = replayModel_->billcontentModel ? replayModel_->billcontentModel->title.value_or("") : "";
    description = replayModel_->description.value_or("");
  }
  // A heading stands over something: a description without a title gets the general one, and a
  // page with neither (the channel not yet had, or not to be had) shows no heading at all.
  if (title.empty() && !description.empty()) title = kPlaceholderTitle;
  if (auto* label = titLabel()) {
    label->setText(title);
    label->setHidden(title.empty());
  }
  auto* text = textView();
  if (!text) return;
  text->setText(description);
  const float width = static_cast<float>(ui::Screen::mainBounds().width() - 10);
  const float height =
      ViewTool::heightNSString(description, text, 5, ui::Font::systemFont(16), ui::Color::rgb255(110, 110, 110), width);
  // For a measured height of 200 the text view becomes 205 tall; starting at y 40 it ends at 245,
  // and the content height below is 255.
  textViewHeight_ = height + 5;
  ui::Rect frame = text->frame();
  text->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), textViewHeight_));
  if (auto* scroll = dynamic_cast<ui::ScrollView*>(view()))
    scroll->setContentSize(ui::Size(scroll->bounds().width(), frame.y() + textViewHeight_ + 10));
}

TVAPP_INTERFACE_REGISTRATIONS(MediaVideoInfoController) {
  ui::Nib::registerBuilder(MediaVideoInfoController::kInterfaceFile, buildMediaVideoInfoController);
}
