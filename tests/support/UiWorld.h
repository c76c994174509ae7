#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/RemoteImage.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A clean screen for driver-level tests: virtual time, the case's application with one key window
// as large as the screen, a driver on it, and an image fetcher the test answers by hand.
class UiWorld : public ::testing::Test {
 protected:
  struct PendingImage {
    std::string url;
    std::map<std::string, std::string> headers;
    ui::ImageLoader::Done done;
  };

  void SetUp() override {
    ui::ImageLoader::shared().setFetch(
        [this](const std::string& url, const ui::ImageLoader::Headers& headers, ui::ImageLoader::Done done) {
          fetches.push_back({url, headers, std::move(done)});
        });
    window = std::make_shared<ui::Window>(ui::Screen::mainBounds());
    window->makeKeyAndVisible();
  }

  void TearDown() override {
    window.reset();
    loop.drain();
  }

  void show(const ui::ViewControllerRef& controller) {
    window->setRootViewController(controller);
    loop.drain();
    window->layoutIfNeeded();
  }

  // Answers every waiting image fetch with a picture of the given size (null: fails them).
  void answerImages(double width = 100, double height = 50, bool fail = false) {
    auto list = std::move(fetches);
    fetches.clear();
    for (auto& f : list)
      f.done(fail ? nullptr : ui::Image::filled(static_cast<int>(width), static_cast<int>(height), 0xff0000ff));
    loop.drain();
  }

  foundation::ManualClock clock;
  foundation::RunLoop loop{clock};
  ui::WindowRef window;
  ui::Driver driver;
  std::vector<PendingImage> fetches;
};
