#pragma once

#include "service/RunningServices.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/SideMenuAccess.h"

#include "platform/ui/Font.h"

#include <functional>
#include <memory>
#include <optional>

class AudioRecordPlay;
class CueToneService;
class LibraryService;
class PageViewReporter;
class RegionTables;
class ShareService;

// The screens' part of the application object, over the long-running services' (see DataServices):
// the services the screens share, ended in the reverse of the order below before the layers below,
// and the program's hooks into them.
class ScreenServices : public RunningServices {
 public:
  static ScreenServices& current() { return currentAs<ScreenServices>(); }

  ~ScreenServices() override;

  ShareService& share();
  LibraryService& library();
  AudioRecordPlay& audioRecordPlay();
  CueToneService& cueTone();

  // The address screens' region table.
  RegionTables& regions();

  // The program's hooks, installed by the composition root on the main thread: the jump
  // dispatcher, the side menu, the page-view reporter, the welcome pages' way on to the start-up
  // view, and the chat bubbles' appearance font.
  JumpDispatcher::Source jumpDispatcher = nullptr;
  SideMenuAccess::Source sideMenuSource;
  std::shared_ptr<PageViewReporter> pageViewReporter;
  std::function<void()> advertStartOpener;
  std::optional<ui::Font> bubbleFont;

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
  foundation::ServiceSlot<RegionTables> regions_{*this};
};
