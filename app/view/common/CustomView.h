#pragma once

#include "platform/ui/BarItems.h"
#include "platform/ui/Control.h"

#include <optional>
#include <string>

// Navigation-bar items whose custom view is a plain button: with a title, the title in Arial 15
// as wide as it measures and 25 pt high; without one, 25 × 25 (or the given size). The images
// become the normal and highlighted background images; the action runs on touch-up inside.
std::shared_ptr<ui::BarButtonItem> customBarBtnWithNormalImageName(const std::optional<std::string>& normalImageName,
                                                                   const std::optional<std::string>& highlightImageName,
                                                                   const std::optional<std::string>& title,
                                                                   const void* target, ui::Control::Action action);
std::shared_ptr<ui::BarButtonItem> customBarBtnWithNormalImageName(const std::optional<std::string>& normalImageName,
                                                                   const std::optional<std::string>& highlightImageName,
                                                                   const std::optional<std::string>& title,
                                                                   double frameWidth, double frameHeight,
                                                                   const void* target, ui::Control::Action action);
