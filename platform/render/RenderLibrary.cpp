// Part of the platform library (not of the drawing library it loads).
#include "platform/render/RenderLibrary.h"

#include "platform/foundation/LibraryLoader.h"
#include "platform/foundation/Logger.h"

#include <mutex>

namespace render {

namespace {

constexpr const char* kLibraryName = "libtvapp_render.so";
constexpr const char* kEntryName = "tvapp_render_application_to_png";
constexpr const char* kSnapshotEntryName = "tvapp_render_view_snapshot";

using Entry = bool (*)(const char*);
using SnapshotEntry = bool (*)(const ui::View*, std::shared_ptr<ui::Image>*);

}  // namespace

bool renderApplicationToPngOnDemand(const std::string& path) {
  static std::once_flag once;
  static Entry entry = nullptr;
  std::call_once(once, [] {
    auto loaded = foundation::loadLibrarySymbol(kLibraryName, kEntryName);
    if (loaded)
      entry = reinterpret_cast<Entry>(*loaded);
    else
      foundation::log::error("the drawing library cannot be loaded: " + loaded.error());
  });
  return entry && entry(path.c_str());
}

std::shared_ptr<ui::Image> snapshotViewOnDemand(const ui::View& view) {
  static std::once_flag once;
  static SnapshotEntry entry = nullptr;
  std::call_once(once, [] {
    auto loaded = foundation::loadLibrarySymbol(kLibraryName, kSnapshotEntryName);
    if (loaded)
      entry = reinterpret_cast<SnapshotEntry>(*loaded);
    else
      foundation::log::error("the drawing library cannot be loaded: " + loaded.error());
  });
  std::shared_ptr<ui::Image> picture;
  if (entry && entry(&view, &picture)) return picture;
  return nullptr;
}

}  // namespace render
