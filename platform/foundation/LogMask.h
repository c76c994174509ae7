#pragma once

#include <string>
#include <string_view>

namespace foundation {

// What a log shows in place of a secret.
inline constexpr std::string_view kLogMask = "******";

// Whether a parameter, member or header of this name holds a secret (names in any case): the
// session token and its signed forms, passwords, the sign-in's scrambled credentials, verification
// codes, the FTP password, a stored password's salt, cookies and credentials headers. The one list
// the application's log and the station's log both keep out.
bool isLogSecret(std::string_view name);

// Whether the requests and replies of this action (a path or an address, its query or not) are the
// reader's address book's, where a plain "name" is the recipient's own.
bool isAddressBookAction(std::string_view action);
// isLogSecret for a member of a request or reply of this action: in the address book the
// recipient's name too, which elsewhere (a channel's, a programme's) is no secret.
bool isLogSecretIn(std::string_view action, std::string_view name);

// An address (or a request target, or a header's value) as a log may show it: the value of every
// secret parameter of its query and fragment (isLogSecretIn of its path), and of the digest a
// signed address carries (`k`), replaced by the mask. Names are read with their escapes ("au%74h" is "auth").
std::string maskAddressSecrets(std::string_view address);

}  // namespace foundation
