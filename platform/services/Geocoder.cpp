#include "platform/services/Geocoder.h"

#include "platform/foundation/RunLoop.h"

namespace services {

std::shared_ptr<Geocoder> Geocoder::create() { return std::shared_ptr<Geocoder>(new Geocoder()); }

void Geocoder::reverseGeocode(Coordinate position, Completion completion) {
  ++requests_;
  auto place = Location::shared().place();
  // The answer does not depend on the geocoder staying alive: every request is answered once.
  foundation::RunLoop::main().post([place, completion = std::move(completion)] {
    if (!completion) return;
    if (place)
      completion({*place}, "");
    else
      completion({}, "没有找到这个位置的地名");
  });
}

}  // namespace services
