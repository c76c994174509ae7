#pragma once

#include <string>

// The drawing stack (cairo, pango and the fonts) is a library of its own, libtvapp_render.so, so
// that a program only loads it when it makes a picture: most runs of the application never draw,
// and loading and relocating the drawing libraries was most of its start-up time. Tests and
// benchmarks that draw link the library directly; the application loads it with this entry.
namespace render {

// What the application shows (see renderApplicationToPng), written as a PNG to `path`. The first
// call loads the drawing library from the program's own folder (or the library search path); false
// and a log line when it cannot be loaded or the picture cannot be written.
bool renderApplicationToPngOnDemand(const std::string& path);

}  // namespace render

// The library's entry point, looked up by this name after loading.
extern "C" bool tvapp_render_application_to_png(const char* path);
