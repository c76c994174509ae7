#pragma once

#include "service/RunningServices.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/SideMenuAccess.h"

#include "platform/ui/Font.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class AudioRecordPlay;
class CueToneService;
class LibraryService;
class PageViewReporter;
class RwAreaTable;
class ShareService;

namespace ui {
class AlertViewDelegate;
}

// The screens' part of the application object, over the long-running services' (see DataServices):
// the services the screens share, ended in the reverse of the order below before the layers below,
// and what the screens keep for one run of the application.
class ScreenServices : public RunningServices {
 public:
  static ScreenServices& current() { return currentAs<ScreenServices>(); }

  ~ScreenServices() override;

  ShareService& share();
  LibraryService& library();
  AudioRecordPlay& audioRecordPlay();
  CueToneService& cueTone();

  // What the screens keep for the run, on the main thread. The program's hooks: the jump
  // dispatcher, the side menu, the page-view reporter, the welcome pages' way on to the start-up
  // view.
  JumpDispatcher::Source jumpDispatcher = nullptr;
  // Stands in until the program installs its dispatcher (made on first need).
  std::unique_ptr<JumpDispatcher> noDispatcher;
  SideMenuAccess::Source sideMenuSource;
  std::shared_ptr<PageViewReporter> pageViewReporter;
  std::function<void()> advertStartOpener;
  // The chat screen's appearance setting of its bubbles' text.
  std::optional<ui::Font> bubbleFont;
  // Message ids whose media fetch runs in this run: a record an earlier run left arriving lost its
  // fetch with that run.
  std::set<int64_t> chatFetchesInFlight;
  // Questions up before a call is placed: the alert holds its delegate weakly.
  std::vector<std::shared_ptr<ui::AlertViewDelegate>> askedCalls;
  // The region tables of the address screens: the one installed, and the bundled one once read.
  std::shared_ptr<const RwAreaTable> installedRegions;
  std::shared_ptr<const RwAreaTable> bundledRegions;
  // The last picture name stamp handed out: two pictures taken within one tick still differ.
  int64_t lastPictureStamp = 0;

 protected:
  ScreenServices();
  explicit ScreenServices(StandIn standIn);

 private:
  friend class foundation::ServiceHost;

  const size_t first_ = servicesListed();
  foundation::ServiceSlot<ShareService> share_{*this};
  foundation::ServiceSlot<LibraryService> library_{*this};
  foundation::ServiceSlot<AudioRecordPlay> audioRecordPlay_{*this};
  foundation::ServiceSlot<CueToneService> cueTone_{*this};
};
