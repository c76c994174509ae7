#pragma once

#include <pango/pangocairo.h>

namespace render::detail {

// The font map of the calling thread (font maps are not thread-safe), released when the thread ends
// so fonts and their caches do not outlive the program.
PangoFontMap* threadFontMap();

}  // namespace render::detail
