#pragma once

#include "platform/ui/Color.h"

#include <string>

// Colours from hexadecimal text ("FF0000", no leading "#"): characters 1–2, 3–4 and 5–6 are red,
// green and blue; opaque. A pair that is not hexadecimal, or missing, reads as 0.
ui::Color hexColor(const std::string& text);
// An opaque colour of three random components; the generator is seeded from the clock on first use.
ui::Color randomColor();
