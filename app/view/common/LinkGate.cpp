#include "view/common/LinkGate.h"

#include "lib/DataCenter/LinkPolicy.h"
#include "platform/foundation/LogMask.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "view/common/AlertTool.h"
#include "view/common/CallPhoneHelper.h"

bool LinkGate::allowsWebPage(const std::string& address, bool byPerson) {
  switch (LinkPolicy::kindOf(address)) {
    case LinkPolicy::Kind::Web:
    case LinkPolicy::Kind::Blank: return true;
    case LinkPolicy::Kind::Phone: {
      // A page's script that steps to tel: (as often as it likes) asks nothing: only a person's
      // tap asks to dial. What names no number is refused as any other link.
      const std::string number = LinkPolicy::phoneNumberOf(address);
      if (number.empty()) break;
      if (byPerson)
        CallPhoneHelper::askToCall(CallPhoneHelper::questionFor(number), number);
      else
        foundation::log::info("a page's own step to a telephone number asks nothing");
      return false;
    }
    case LinkPolicy::Kind::Refused: break;
  }
  foundation::log::info("link refused: " + foundation::maskAddressSecrets(foundation::stripControlCharacters(address)));
  if (byPerson) AlertTool::showMessage(LinkPolicy::kRefusedText);
  return false;
}
