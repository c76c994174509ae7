#pragma once

#include "platform/foundation/Json.h"

#include <memory>
#include <optional>
#include <string>

namespace foundation {

// A folder of resources with an Info dictionary. The main bundle is the application's resources
// folder; its Info values are those of the selected edition (resources/editions/<kAppType>.json).
class Bundle {
 public:
  static Bundle& main();
  // Loads the Info values of an edition by its kAppType name into the main bundle. False (and the
  // values left as they were) when the edition has no Info file or the file is not a dictionary.
  [[nodiscard]] static bool selectEdition(const std::string& appType);

  explicit Bundle(std::string path);

  const std::string& path() const { return path_; }
  const Json& infoDictionary() const { return info_; }
  void setInfoDictionary(Json info) { info_ = std::move(info); }
  // A text value (numbers in decimal); none when the key is missing or not a scalar.
  std::optional<std::string> infoString(const std::string& key) const;
  // The version the user sees ("CFBundleShortVersionString"); empty when the Info has none.
  std::string shortVersion() const { return infoString("CFBundleShortVersionString").value_or(""); }

  // <path>/<subdirectory>/<name>.<type> when that file exists.
  std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                             const std::string& subdirectory = "") const;
  // A sub-bundle of this one ("velmora.bundle"); null when that folder does not exist.
  std::shared_ptr<Bundle> bundleForResource(const std::string& name, const std::string& type) const;

 private:
  std::string path_;
  Json info_ = Json::object();
};

}  // namespace foundation
