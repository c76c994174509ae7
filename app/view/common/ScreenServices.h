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
// the services every area's screens share, ended in the reverse of the order below before the
// layers below, the services of one area's screens, and the program's hooks into them.
//
// The framework below the areas names an area's services but does not make them: the program
// assembles them (AppServices, app/program/), where every area is known, so nothing here includes
// an area's screens.
class ScreenServices : public RunningServices {
 public:
  static ScreenServices& current() { return currentAs<ScreenServices>(); }

  ~ScreenServices() override;

  ShareService& share();

  // The areas' services: the photo library of the submissions, the chat's recorder, the store's
  // cue tones, and the address screens' region table.
  virtual LibraryService& library() = 0;
  virtual AudioRecordPlay& audioRecordPlay() = 0;
  virtual CueToneService& cueTone() = 0;
  virtual RegionTables& regions() = 0;

  // The program's hooks, installed by the composition root on the main thread through the screens'
  // own setters (JumpDispatcher::install, SideMenuAccess::setSource, PageViewReporter::install,
  // WelcomeView::setAdvertStartOpener, KqBubbleView::setAppearanceFont), each as a registration
  // that sets it empty again: the jump dispatcher, the side menu, the page-view reporter, the
  // welcome pages' way on to the start-up view, and the chat bubbles' appearance font.
  void setJumpDispatcher(JumpDispatcher::Source source) { jumpDispatcher_ = source; }
  JumpDispatcher::Source jumpDispatcher() const { return jumpDispatcher_; }
  void setSideMenuSource(SideMenuAccess::Source source) { sideMenuSource_ = std::move(source); }
  const SideMenuAccess::Source& sideMenuSource() const { return sideMenuSource_; }
  void setPageViewReporter(std::shared_ptr<PageViewReporter> reporter) { pageViewReporter_ = std::move(reporter); }
  const std::shared_ptr<PageViewReporter>& pageViewReporter() const { return pageViewReporter_; }
  void setAdvertStartOpener(std::function<void()> opener) { advertStartOpener_ = std::move(opener); }
  const std::function<void()>& advertStartOpener() const { return advertStartOpener_; }
  void setBubbleFont(std::optional<ui::Font> font) { bubbleFont_ = std::move(font); }
  const std::optional<ui::Font>& bubbleFont() const { return bubbleFont_; }

 protected:
  ScreenServices();
  explicit ScreenServices(StandIn standIn);

 private:
  friend class foundation::ServiceHost;

  JumpDispatcher::Source jumpDispatcher_ = nullptr;
  SideMenuAccess::Source sideMenuSource_;
  std::shared_ptr<PageViewReporter> pageViewReporter_;
  std::function<void()> advertStartOpener_;
  std::optional<ui::Font> bubbleFont_;

  const size_t first_ = servicesListed();
  foundation::ServiceSlot<ShareService> share_{*this};
};
