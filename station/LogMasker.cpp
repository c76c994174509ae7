/*
 * Holds no secret list of its own: each method hands its text to foundation's masking functions,
 * adding only the mask text or the action.
 */
#include "station/LogMasker.h"

#include "platform/foundation/JsonMask.h"
#include "platform/foundation/LogMask.h"

namespace station {

bool LogMasker::isSecret(std::string_view name) { return foundation::isLogSecret(name); }

std::string LogMasker::maskJson(std::string_view in) { return maskJson(in, {}); }

// The callback ignores its size argument, so only key name and action decide.
std::string LogMasker::maskJson(std::string_view in, std::string_view action) {
  return foundation::maskJsonSecrets(
      in, [action](std::string_view key, size_t) { return foundation::isLogSecretIn(action, key); }, kMask);
}

std::string LogMasker::maskTarget(std::string_view target) { return foundation::maskAddressSecrets(target); }

// A secret header's value becomes the fixed mask, which hides its length too.
std::string LogMasker::maskHeader(std::string_view name, std::string_view value) {
  return isSecret(name) ? std::string(kMask) : foundation::maskAddressSecrets(value);
}

}  // namespace station
