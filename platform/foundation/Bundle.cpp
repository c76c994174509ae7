/*
 * Finds resource files under a folder and holds the Info values that go with it. The main bundle
 * is built on first use, taking its edition from TVAPP_EDITION or else "VelMora", and
 * selectEdition() later replaces those Info values as a whole.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"

namespace foundation {

Bundle& Bundle::main() {
  static Bundle bundle = [] {
    Bundle b(paths::resources());
    const char* env = std::getenv("TVAPP_EDITION");
    std::string edition = env && *env ? env : "VelMora";
    std::string text;
    // An unreadable file or one that is not a JSON object leaves the Info empty, and start-up goes
    // on without a log line.
    if (paths::readFile(b.path() + "/editions/" + edition + ".json", text))
      if (auto info = parseJson(text); info && info->is_object()) b.info_ = std::move(*info);
    return b;
  }();
  // The resources folder can be moved (tests, a relocated installation); the main bundle follows.
  if (std::string folder = paths::resources(); folder != bundle.path_) bundle.path_ = std::move(folder);
  // Only the path follows a move: the Info values stay as loaded until selectEdition() or
  // setInfoDictionary() changes them.
  return bundle;
}

bool Bundle::selectEdition(const std::string& appType) {
  std::string text;
  std::string file = main().path() + "/editions/" + appType + ".json";
  if (!paths::readFile(file, text)) {
    log::error("edition Info file not found: " + file);
    return false;
  }
  auto info = parseJson(text);
  if (!info || !info->is_object()) {
    log::error("edition Info file is not a JSON dictionary: " + file);
    return false;
  }
  main().info_ = std::move(*info);
  return true;
}

Bundle::Bundle(std::string path) : path_(std::move(path)) {}

std::optional<std::string> Bundle::infoString(const std::string& key) const {
  auto it = info_.find(key);
  if (it == info_.end() || it->is_null() || it->is_object() || it->is_array()) return std::nullopt;
  return jsonText(*it);
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& subdirectory) const {
  if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
  // Path "/r", subdirectory "img", name "a" and type "png" give "/r/img/a.png". An empty type adds
  // no dot, so the name can carry its own extension.
  std::string file = path_;
  if (!subdirectory.empty()) file += "/" + subdirectory;
  file += "/" + name;
  if (!type.empty()) file += "." + type;
  if (paths::exists(file)) return file;
  // The edition bundles' pictures are drawn by the build, beside the resources.
  if (std::string drawn = paths::generatedCounterpart(file); !drawn.empty() && paths::exists(drawn)) return drawn;
  return std::nullopt;
}

std::shared_ptr<Bundle> Bundle::bundleForResource(const std::string& name, const std::string& type) const {
  // The folder found may be the build's generated counterpart; the new bundle is then rooted
  // there. Its Info starts empty.
  auto folder = pathForResource(name, type);
  if (!folder || !paths::isDirectory(*folder)) return nullptr;
  return std::make_shared<Bundle>(*folder);
}

}  // namespace foundation
