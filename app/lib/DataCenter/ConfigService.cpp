/*
 * Answers edition questions from one set of Info values. The edition is looked up again on each
 * call rather than stored, so replacing kAppType through setValue changes the number, site and
 * bundle at once. The chosen site is separate state that overrides only site(), never the bundle.
 */
#include "lib/DataCenter/ConfigService.h"

#include "lib/DataCenter/DeviceResolution.h"
#include "platform/foundation/Text.h"

namespace {
struct Edition {
  const char* appType;
  int32_t number;
  const char* site;
  const char* bundle;
};
// Edition 2's bundle is spelt with a double n, unlike its site.
constexpr Edition kEditions[] = {
    {"VelMora", 1, "velmora", "velmora"}, {"CorLen", 2, "corlen", "corlenn"},      {"BriSsa", 3, "brissa", "brissa"},
    {"TamSel", 4, "tamsel", "tamsel"},    {"OderWick", 5, "oderwick", "oderwick"}, {"FennRow", 6, "fennrow", "fennrow"},
};
// Used when kAppType is missing, not a text, or matches no entry above; the match is exact,
// including case.
constexpr Edition kDefaultEdition{"QuilLam", 7, "quillam", "quillam"};

const Edition& editionOf(const Json& info) {
  auto it = info.find("kAppType");
  if (it != info.end() && it->is_string())
    for (const auto& e : kEditions)
      if (it->get_ref<const std::string&>() == e.appType) return e;
  return kDefaultEdition;
}
}  // namespace

ConfigService::ConfigService(Json plistInfo) : plistInfo_(std::move(plistInfo)) {
  // setValue erases and inserts by key, which throws on JSON that is not an object, such as an
  // array.
  if (!plistInfo_.is_object()) plistInfo_ = Json::object();
}

int32_t ConfigService::getAppType() const { return editionOf(plistInfo_).number; }

std::string ConfigService::site() {
  if (site_) {
    county_ = true;
    return *site_;
  }
  county_ = false;
  return editionOf(plistInfo_).site;
}

// Leaves county_ alone: isCounty() follows the new choice only after the next site() call.
void ConfigService::setSite(std::optional<std::string> site) { site_ = std::move(site); }

std::string ConfigService::getCurrentBundleName() const { return editionOf(plistInfo_).bundle; }

std::shared_ptr<foundation::Bundle> ConfigService::getCurrentBundle() const {
  return foundation::Bundle::main().bundleForResource(getCurrentBundleName(), "bundle");
}

// Built from the bundle's name, not the site: for edition 2, "logo" gives "corlenn.bundle/logo".
std::string ConfigService::getCurrentBundleImageName(const std::string& name) const {
  return getCurrentBundleName() + ".bundle/" + name;
}

std::vector<std::string> ConfigService::getCurrentBundleFileImagePaths(const std::string& name) const {
  std::vector<std::string> paths;
  auto bundle = getCurrentBundle();
  if (!bundle) return paths;
  unsigned resolution = DeviceResolution::currentResolution();
  std::string candidate = resolution >= 1 && resolution <= 3 ? name + "@2x" : resolution == 4 ? name + "@3x" : name;
  if (auto path = bundle->pathForResource(candidate, "png")) paths.push_back(*path);
  if (candidate != name)
    if (auto path = bundle->pathForResource(name, "png")) paths.push_back(*path);
  return paths;
}

bool ConfigService::isShowWelComePage() const {
  auto it = plistInfo_.find("kIsShowWelComePage");
  if (it == plistInfo_.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return foundation::boolValue(it->get<std::string>());
  return false;
}

std::optional<std::string> ConfigService::value(const std::string& key) const {
  auto it = plistInfo_.find(key);
  // Null, objects and arrays count as missing, so callers get either a scalar's text or none.
  if (it == plistInfo_.end() || it->is_null() || it->is_object() || it->is_array()) return std::nullopt;
  return foundation::jsonText(*it);
}

void ConfigService::setValue(const std::string& key, Json value) {
  if (value.is_null())
    plistInfo_.erase(key);
  else
    plistInfo_[key] = std::move(value);
}
