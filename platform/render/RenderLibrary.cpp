// Part of the platform library (not of the drawing library it loads).
#include "platform/render/RenderLibrary.h"

#include "platform/foundation/LibraryLoader.h"

namespace render {

namespace {

constexpr const char* kLibraryName = "libtvapp_render.so";
// These strings must match the extern "C" names in RenderLibrary.h, and the pointer types below
// must match their signatures: the lookup is by text, so the compiler catches no mismatch.
constexpr const char* kEntryName = "tvapp_render_application_to_png";
constexpr const char* kSnapshotEntryName = "tvapp_render_view_snapshot";
constexpr const char* kWhat = "the drawing library";

using Entry = bool (*)(const char*);
using SnapshotEntry = bool (*)(const ui::View*, std::shared_ptr<ui::Image>*);

}  // namespace

bool renderApplicationToPngOnDemand(const std::string& path) {
  static foundation::LibraryEntry<Entry> entry(kLibraryName, kEntryName, kWhat);
  auto render = entry.get();
  return render && (*render)(path.c_str());
}

std::shared_ptr<ui::Image> snapshotViewOnDemand(const ui::View& view) {
  static foundation::LibraryEntry<SnapshotEntry> entry(kLibraryName, kSnapshotEntryName, kWhat);
  std::shared_ptr<ui::Image> picture;
  // A null entry stops before the call, and the picture counts only when the call returns true, so
  // a failed load and a failed snapshot both end in null.
  if (auto snapshot = entry.get(); snapshot && (*snapshot)(&view, &picture)) return picture;
  return nullptr;
}

}  // namespace render
