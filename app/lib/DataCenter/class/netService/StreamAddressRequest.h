#pragma once

#include "lib/DataCenter/class/netService/NetService.h"

#include <functional>
#include <string>

// A fresh address for a stream whose address stopped playing: the broadcaster's stream addresses
// expire, and the mob service signs a new one for the old. The players ask here and only play what
// comes back; building the request and reading its reply is the data layer's.
class StreamAddressRequest {
 public:
  enum class Source { Replay, Live, Video };
  static constexpr const char* kReplayAction = "mob.php?m=mobile&c=norviplay&a=gethfurl&_version=v2";
  static constexpr const char* kLiveAction = "mob.php?m=mobile&c=norviplay&a=getliveurl&_version=v2";
  static constexpr const char* kVideoAction = "mob.php?m=mobile&c=norviplay&a=getvideourl&_version=v2";

  using AddressBlock = std::function<void(const std::string& address)>;

  // Asks `net` for the fresh address of `address` of that kind of source. Exactly one block
  // answers, on the main run loop: `fresh` with the new address, or `failed` with the sentence of
  // why there is none (no reply, a refusal, a reply without an address).
  static void send(NetService& net, Source source, const std::string& address, AddressBlock fresh,
                   NetService::ErrorBlock failed);
};
