#pragma once

#include <memory>
#include <string>

namespace ui {
class Image;
class View;
}  // namespace ui

// The drawing stack (cairo, pango and the fonts) is a library of its own, libtvapp_render.so, so
// that a program only loads it when it makes a picture: most runs of the application never draw,
// and loading and relocating the drawing libraries was most of its start-up time. Tests and
// benchmarks that draw link the library directly; the application loads it with this entry.
namespace render {

// What the application shows (see renderApplicationToPng), written as a PNG to `path`. The first
// call loads the drawing library from the program's own folder (or the library search path); false
// and a log line when it cannot be loaded or the picture cannot be written.
bool renderApplicationToPngOnDemand(const std::string& path);

// A snapshot of a view alone, at the screen's scale, opaque (white where the view draws nothing);
// null (and a log line) when the drawing library cannot be loaded.
std::shared_ptr<ui::Image> snapshotViewOnDemand(const ui::View& view);

}  // namespace render

// The library's entry point, looked up by this name after loading.
extern "C" bool tvapp_render_application_to_png(const char* path);
// The snapshot entry: the view's picture into `out`; false when there is none.
extern "C" bool tvapp_render_view_snapshot(const ui::View* view, std::shared_ptr<ui::Image>* out);
