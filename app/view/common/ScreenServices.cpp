/*
 * Makes the share service on first request and ends this layer's services on destruction.
 */
#include "view/common/ScreenServices.h"

#include "view/common/PageViewReporter.h"
#include "view/common/ShareService.h"

#include "platform/foundation/LazyService.h"

#include <memory>

ScreenServices::ScreenServices() = default;

ScreenServices::ScreenServices(StandIn standIn) : RunningServices(standIn) {}

// first_ is set after the base layers are constructed and before share_ is, so the services listed
// by those layers stay out of this call.
ScreenServices::~ScreenServices() { endServicesFrom(first_); }

ShareService& ScreenServices::share() {
  return share_.get([this] {
    return std::unique_ptr<ShareService>(new ShareService(foundation::lazyMember(*this, &DataServices::config),
                                                          foundation::lazyMember(*this, &DataServices::location),
                                                          foundation::lazyMember(*this, &RunningServices::statistics)));
  });
}
