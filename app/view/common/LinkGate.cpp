#include "view/common/LinkGate.h"

#include "lib/DataCenter/LinkPolicy.h"
#include "platform/foundation/LogMask.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "view/common/AlertTool.h"
#include "view/common/CallPhoneHelper.h"

bool LinkGate::allowsWebPage(const std::string& address, bool sayRefusal) {
  switch (LinkPolicy::kindOf(address)) {
    case LinkPolicy::Kind::Web:
    case LinkPolicy::Kind::Blank: return true;
    case LinkPolicy::Kind::Phone: {
      const std::string number = LinkPolicy::phoneNumberOf(address);
      if (!number.empty()) CallPhoneHelper::askToCall(CallPhoneHelper::questionFor(number), number);
      return false;
    }
    case LinkPolicy::Kind::Refused: break;
  }
  foundation::log::info("link refused: " + foundation::maskAddressSecrets(foundation::stripControlCharacters(address)));
  if (sayRefusal) AlertTool::showMessage(LinkPolicy::kRefusedText);
  return false;
}
