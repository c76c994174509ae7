#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

// The white two-button panel the modal alert and the version check share: a bold title, the
// content below it, a grey cancel button on the left and a red submit button on the right.
struct AlertPanelFrames {
  ui::Rect panel;
  ui::Rect title;
  ui::Rect content;
  ui::Rect cancel;
  ui::Rect submit;
};

// Builds the panel into `view` (any view with the members bgView, titLabel, contentLabel,
// cancelBtn and submitBtn and the actions didTouchSubmitBtn and didTouchCancelBtn) and wires the
// buttons; the caller then sets what is its own.
template <class AlertView>
void buildAlertPanel(AlertView& view, const AlertPanelFrames& frames, const std::string& cancelTitle,
                     const std::string& submitTitle) {
  view.bgView = std::make_shared<ui::View>(frames.panel);
  view.bgView->setBackgroundColor(ui::Color::white());
  view.titLabel = std::make_shared<ui::Label>(frames.title);
  view.titLabel->setFont(ui::Font::boldSystemFont(17));
  view.titLabel->setTextAlignment(ui::TextAlignment::Center);
  view.titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  view.contentLabel = std::make_shared<ui::Label>(frames.content);
  view.contentLabel->setFont(ui::Font::systemFont(14));
  view.contentLabel->setNumberOfLines(0);
  view.contentLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
  view.cancelBtn = std::make_shared<ui::Button>(frames.cancel);
  view.cancelBtn->setTitle(cancelTitle, ui::ControlStateNormal);
  view.cancelBtn->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlStateNormal);
  view.cancelBtn->titleLabel().setFont(ui::Font::systemFont(15));
  view.submitBtn = std::make_shared<ui::Button>(frames.submit);
  view.submitBtn->setTitle(submitTitle, ui::ControlStateNormal);
  view.submitBtn->setBackgroundColor(ui::Color::rgb255(226, 45, 30));
  view.submitBtn->titleLabel().setFont(ui::Font::systemFont(15));
  view.bgView->addSubview(view.titLabel);
  view.bgView->addSubview(view.contentLabel);
  view.bgView->addSubview(view.cancelBtn);
  view.bgView->addSubview(view.submitBtn);
  view.addSubview(view.bgView);
  view.submitBtn->addTarget(&view, &AlertView::didTouchSubmitBtn, ui::ControlEventTouchUpInside);
  view.cancelBtn->addTarget(&view, &AlertView::didTouchCancelBtn, ui::ControlEventTouchUpInside);
}

// The panel's rounded corners and the cancel button's thin border, once the panel is loaded.
inline void roundAlertPanel(ui::View& panel, ui::Button& submit, ui::Button& cancel) {
  submit.layer().cornerRadius = 4;
  submit.setClipsToBounds(true);
  cancel.layer().cornerRadius = 4;
  cancel.setClipsToBounds(true);
  cancel.layer().borderWidth = 1;
  cancel.layer().borderColor = ui::Color::rgb255(240, 240, 240);
  panel.layer().cornerRadius = 4;
  panel.setClipsToBounds(true);
}
