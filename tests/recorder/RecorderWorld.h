#pragma once

// A recorder pushed above a screen of its own, in virtual time, with a home folder of its own; a
// delegate that notes each result; and waits for the
// threads that write movies, join them and save to the album.
#include "support/TempDir.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/models/upload/VideoInfo.h"
#include "view/common/BaseViewController.h"
#include "view/common/PzNavigationController.h"
#include "view/upload/VideoRecordDelegate.h"
#include "view/upload/VideoRecordingViewController.h"

#include "platform/foundation/Paths.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/Composition.h"
#include "platform/media/VideoCodec.h"
#include "platform/ui/PhotoLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" media::VideoCodec* tvapp_media_video_codec();

namespace recorder_world {

struct Receiver : VideoRecordDelegate {
  std::vector<std::shared_ptr<VideoInfo>> infos;
  void videoInfo(const std::shared_ptr<VideoInfo>& info) override { infos.push_back(info); }
};

class RecorderWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // Linked, not only loaded by name: the program finds the library the way the application does.
    codec = tvapp_media_video_codec();
    previousHome = foundation::paths::home();
    foundation::paths::setHome(home.path());
    below = std::make_shared<BaseViewController>("");
    nav = std::make_shared<PzNavigationController>(below);
    sb.window->setRootViewController(nav);
    sb.loop.drain();
  }

  void TearDown() override {
    settle();
    nav.reset();
    recorder.reset();
    sb.loop.drain();
    foundation::paths::setHome(previousHome);
  }

  std::shared_ptr<VideoRecordingViewController> open() {
    recorder = std::make_shared<VideoRecordingViewController>();
    recorder->setDelegate(receiver);
    nav->pushViewController(recorder, false);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
    return recorder;
  }

  // Waits for the movie writer, the microphone answer, the export and the album.
  void settle() {
    // The main loop's queue too: a worker that has just ended may have posted the next step (the
    // join's export after the last movie is written) between the loop's turn and this look.
    EXPECT_TRUE(sb.loop.runUntil(
        [this] {
          return media::SerialQueue::pendingEverywhere() == 0 && media::Camera::pendingAnswersForTesting() == 0 &&
                 media::AssetExportSession::pendingExports() == 0 && ui::PhotoLibrary::pendingWrites() == 0 &&
                 sb.loop.pendingTasksForTesting() == 0;
        },
        240));
    sb.loop.drain();
  }

  void press() { recorder->didCaptureButton(recorder->captureBtn.get()); }
  // The first press with its countdown: recording runs when this returns.
  void startFirstSegment() {
    press();
    sb.advance(3.0);
    ASSERT_TRUE(recorder->isRecording());
  }
  void record(double seconds) {
    if (!recorder->isRecording()) press();
    sb.advance(seconds);
    press();
  }
  void finish() {
    recorder->didTouchFinishBtn(recorder->finishBtn.get());
    settle();
  }

  std::string file(const std::string& name) const { return recorder->tmpPath() + "/" + name; }
  std::string resultMovie() const {
    return recorder->tmpPath() + "/" + std::filesystem::path(recorder->tmpPath()).filename().string() + ".mp4";
  }
  bool onStack() const {
    for (const auto& c : nav->viewControllers())
      if (c == recorder) return true;
    return false;
  }

  testing_support::TempDir home;
  std::string previousHome;
  testing_support::UiSandbox sb;
  media::VideoCodec* codec = nullptr;
  std::shared_ptr<BaseViewController> below;
  std::shared_ptr<PzNavigationController> nav;
  std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
  std::shared_ptr<VideoRecordingViewController> recorder;
};

}  // namespace recorder_world
