#include "view/media/VideoFullScreenView.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/media/LiveModel.h"
#include "view/media/ReplayModel.h"

#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

ui::Nib::Objects buildVideoFullScreenView(ui::Responder*) { return {VideoFullScreenView::create()}; }

const ui::Nib::Registrar kVideoFullScreenViewRegistrar(VideoFullScreenView::kInterfaceFile, buildVideoFullScreenView);

double playerSeconds(const std::shared_ptr<media::Player>& player) {
  if (!player || !player->currentTime().isNumeric()) return 0;
  return player->currentTime().seconds();
}

}  // namespace

std::shared_ptr<VideoFullScreenView> VideoFullScreenView::create() {
  auto view = std::make_shared<VideoFullScreenView>();
  view->build();
  return view;
}

VideoFullScreenView::VideoFullScreenView() = default;

void VideoFullScreenView::build() {
  const ui::Rect screen = ui::Screen::mainBounds();
  setFrame(screen);
  setBackgroundColor(ui::Color::black());
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  titleLabel_ = std::make_shared<ui::Label>(ui::Rect(12, 24, screen.width() - 70, 30));
  titleLabel_->setTextColor(ui::Color::white());
  titleLabel_->setFont(ui::Font::systemFont(16));
  returnButton_ = std::make_shared<ui::Button>(ui::Rect(screen.width() - 50, screen.height() - 50, 40, 40));
  returnButton_->setImage(ui::Image::named(kReturnImage), ui::ControlStateNormal);
  returnButton_->addTarget(
      this, [this](ui::Control*, const ui::Event*) { quit(); }, ui::ControlEventTouchUpInside);
  addSubview(titleLabel_);
  addSubview(returnButton_);
}

VideoFullScreenView::~VideoFullScreenView() = default;

void VideoFullScreenView::initWithMovieController(const std::shared_ptr<media::Player>& player) {
  note("initWithMovieController");
  player_ = player;
  startedAt_ = playerSeconds(player);
  if (!player) return;
  layer_ = media::PlayerLayer::playerLayerWithPlayer(player);
  layer_->setVideoGravity(media::VideoGravity::ResizeAspect);
  layer_->setFrame(bounds());
  layer_->addToView(*this);
  bringSubviewToFront(titleLabel_.get());
  bringSubviewToFront(returnButton_.get());
}

void VideoFullScreenView::playContentOnFullScreen(const std::shared_ptr<ContentModel>& content) {
  note("playContentOnFullScreen");
  if (content) titleLabel_->setText(content->title.value_or(""));
}

void VideoFullScreenView::playSeriesOnFullScreen(const std::shared_ptr<ContentModel>& content, int index) {
  note("playSeriesOnFullScreen " + std::to_string(index));
  sitcomSelectIndex_ = index;
  if (!content) return;
  std::string title = content->title.value_or("");
  if (index >= 0 && static_cast<size_t>(index) < content->series_list.size() && content->series_list[index])
    title += " " + content->series_list[index]->title.value_or("");
  titleLabel_->setText(title);
}

void VideoFullScreenView::playLiveOnFullScreen(const std::shared_ptr<LiveModel>& live) {
  note("playLiveOnFullScreen");
  if (live) titleLabel_->setText(live->title.value_or(""));
}

void VideoFullScreenView::playReplayOnFullScreen(const std::shared_ptr<ReplayModel>& replay,
                                                 int64_t currentPlayBackTime) {
  note("playReplayOnFullScreen " + std::to_string(currentPlayBackTime));
  nowTime_ = static_cast<double>(currentPlayBackTime);
  if (!replay) return;
  titleLabel_->setText(replay->billcontentModel ? replay->billcontentModel->title.value_or("")
                                                : replay->title.value_or(""));
}

void VideoFullScreenView::show(bool) {
  note("show");
  auto* window = ui::Application::sharedApplication().keyWindow();
  if (!window) return;
  setFrame(window->bounds());
  window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
}

double VideoFullScreenView::currentPlayBackTime() const {
  const double played = playerSeconds(player_) - startedAt_;
  return nowTime_ + (played > 0 ? played : 0);
}

void VideoFullScreenView::quit() {
  // The view may be the last thing holding itself: keep it until the delegate has been told.
  auto self = std::static_pointer_cast<VideoFullScreenView>(shared_from_this());
  const std::string url =
      player_ && player_->currentItem() ? player_->currentItem()->asset()->absoluteString() : std::string();
  const double position = currentPlayBackTime();
  if (layer_) layer_->removeFromSuperlayer();
  layer_.reset();
  removeFromSuperview();
  auto player = isFromVideoView_ ? player_ : nullptr;
  player_.reset();
  if (auto* delegate = delegate_) {
    delegate_ = nullptr;
    delegate->onDidQuitFullScreen(url, position, sitcomSelectIndex_, player);
  }
}
