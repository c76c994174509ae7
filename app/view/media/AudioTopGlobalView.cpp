#include "view/media/AudioTopGlobalView.h"

#include "view/common/CustomWindow.h"

#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a dark bar with the play-state picture on the left and the text beside it.
ui::Nib::Objects buildAudioTopGlobalView(ui::Responder*) {
  double width = ui::Screen::mainBounds().width();
  auto strip = std::make_shared<AudioTopGlobalView>(ui::Rect(0, 0, width, AudioTopGlobalView::kHeight));
  strip->setBackgroundColor(ui::Color::rgb255(228, 51, 59));
  auto image = std::make_shared<ui::ImageView>(ui::Rect(8, 3, 14, 14));
  image->setImage(ui::Image::named("video_play"));
  auto label = std::make_shared<ui::Label>(ui::Rect(28, 0, width - 36, AudioTopGlobalView::kHeight));
  label->setFont(ui::Font::systemFont(12));
  label->setTextColor(ui::Color::white());
  strip->addSubview(image);
  strip->addSubview(label);
  strip->setStatusImgView(image);
  strip->setContentLabel(label);
  return {strip};
}

const ui::Nib::Registrar kRegistrar(AudioTopGlobalView::kInterfaceFile, buildAudioTopGlobalView);

}  // namespace

std::shared_ptr<AudioTopGlobalView> AudioTopGlobalView::loadFromNib() {
  return ui::Nib::loadFirst<AudioTopGlobalView>(kInterfaceFile);
}

void AudioTopGlobalView::show() {
  double width = ui::Screen::mainBounds().width();
  window_ = std::make_shared<CustomWindow>(ui::Rect(0, 0, width, kHeight));
  window_->setWindowLevel(ui::kWindowLevelAlert);
  window_->setBackgroundColor(ui::Color::clear());
  setFrame(ui::Rect(0, -kHeight, width, kHeight));
  window_->addSubview(sharedAs<AudioTopGlobalView>());
  window_->makeKeyAndVisible();
  // The station's name of a replay comes with the station record, which the radio pages fill.
  if (auto* label = contentLabel()) label->setText("正在播放：" + title_);
  auto weak = weakAs<AudioTopGlobalView>();
  ui::View::animate(kSlideDuration, [weak, width] {
    if (auto self = weak.lock()) self->setFrame(ui::Rect(0, 0, width, kHeight));
  });
}

void AudioTopGlobalView::dismiss() {
  double width = frame().width();
  auto weak = weakAs<AudioTopGlobalView>();
  ui::View::animate(kSlideDuration, [weak, width] {
    if (auto self = weak.lock()) self->setFrame(ui::Rect(0, -kHeight, width, kHeight));
  });
  removeFromSuperview();
  if (window_) {
    window_->setHidden(true);
    window_.reset();
  }
  auto* delegate = ui::Application::sharedApplication().delegate();
  if (auto appWindow = delegate ? delegate->window() : nullptr) appWindow->makeKeyAndVisible();
}
