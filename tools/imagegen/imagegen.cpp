// Draws the application's pictures from one table (pictures.txt beside this file) into a resources
// folder of the build: every picture at @2x and @3x, named as the named-image lookup and the edition
// bundles' file rule look for them. Icons are glyphs of the FontAwesome font, the rest are shapes,
// texts and each edition's name and colour; nothing is drawn by hand or downloaded.
//
//   tvapp_imagegen --table pictures.txt --editions app/resources/editions --out build/resources
//
// Prints how many pictures it wrote and how long it took; exits 1 on a bad table line or a file it
// cannot write.

#include <cairo.h>
#include <pango/pangocairo.h>
#include <png.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace imagegen {

constexpr const char* kIconFont = "FontAwesome";
constexpr const char* kTextFont = "Noto Sans CJK SC";

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

struct Edition {
  std::string appType, bundle, displayName, slogan;
  Rgba colour;
};

struct Picture {
  int line = 0;
  std::string name, kind, drawing;
  double width = 0, height = 0, width3 = 0, height3 = 0;
  std::vector<std::string> colours;  // as written: "#RRGGBB", "edition", "edition-light"
  bool perEdition = false;
};

// One file to write: a picture at a scale, for an edition when it is an edition picture.
struct Job {
  const Picture* picture;
  const Edition* edition;
  int scale;
  std::string path;
};

// --- the table ---

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) end = line.size();
      fields.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = line.find_first_of(" \t", i);
      if (end == std::string::npos) end = line.size();
      fields.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return fields;
}

std::optional<Rgba> parseHex(const std::string& text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  unsigned value = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  if (text.size() == 7) value = value << 8 | 0xFF;
  return Rgba{((value >> 24) & 0xFF) / 255.0, ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
              (value & 0xFF) / 255.0};
}

bool parseSize(const std::string& text, double& w, double& h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  try {
    size_t used = 0;
    w = std::stod(text.substr(0, x), &used);
    h = std::stod(text.substr(x + 1));
  } catch (const std::exception&) {
    return false;
  }
  return w > 0 && h > 0 && w <= 2000 && h <= 2000;
}

// The edition's display name from its Info values; the kAppType name when they cannot be read.
std::string displayNameOf(const fs::path& editions, const std::string& appType) {
  std::ifstream in(editions / (appType + ".json"));
  if (!in) return appType;
  try {
    auto info = nlohmann::json::parse(in);
    for (const char* key : {"Bundle display name", "CFBundleDisplayName"})
      if (info.contains(key) && info[key].is_string()) return info[key].get<std::string>();
  } catch (const std::exception&) {
  }
  return appType;
}

const std::vector<std::string> kKinds = {"icon", "tile",    "bar",         "shadow",  "box",  "bubble", "dot",
                                         "ring", "pointer", "placeholder", "badge",   "text", "switch", "meter",
                                         "logo", "title",   "welcome",     "startup", "share"};

bool readTable(const fs::path& table, const fs::path& editionsDir, std::vector<Edition>& editions,
               std::vector<Picture>& pictures) {
  std::ifstream in(table);
  if (!in) {
    std::cerr << "imagegen: cannot read " << table << "\n";
    return false;
  }
  std::string line;
  int number = 0;
  bool ok = true;
  auto bad = [&](const std::string& why) {
    std::cerr << table.string() << ":" << number << ": " << why << "\n";
    ok = false;
  };
  while (std::getline(in, line)) {
    ++number;
    auto fields = splitFields(line);
    if (fields.empty() || fields[0][0] == '#') continue;
    if (fields[0] == "edition") {
      if (fields.size() < 5) {
        bad("an edition line is: edition kAppType bundle #colour \"slogan\"");
        continue;
      }
      auto colour = parseHex(fields[3]);
      if (!colour) {
        bad("bad colour " + fields[3]);
        continue;
      }
      editions.push_back({fields[1], fields[2], displayNameOf(editionsDir, fields[1]), fields[4], *colour});
      continue;
    }
    if (fields.size() < 5) {
      bad("a picture line is: name kind size drawing colours…");
      continue;
    }
    Picture p;
    p.line = number;
    p.name = fields[0];
    if (p.name.rfind("edition/", 0) == 0) {
      p.perEdition = true;
      p.name = p.name.substr(8);
    }
    // A name is one file of the resources folder, or of the station's "station/icons/" folder.
    const std::string file = p.name.rfind("station/icons/", 0) == 0 ? p.name.substr(14) : p.name;
    if (file.empty() || file.find("..") != std::string::npos || file.find('/') != std::string::npos) {
      bad("bad picture name " + fields[0]);
      continue;
    }
    p.kind = fields[1];
    if (std::find(kKinds.begin(), kKinds.end(), p.kind) == kKinds.end()) {
      bad("unknown kind " + p.kind);
      continue;
    }
    std::string size = fields[2];
    auto slash = size.find('/');
    if (!parseSize(size.substr(0, slash), p.width, p.height) ||
        (slash != std::string::npos && !parseSize(size.substr(slash + 1), p.width3, p.height3))) {
      bad("bad size " + size);
      continue;
    }
    if (slash == std::string::npos) {
      p.width3 = p.width;
      p.height3 = p.height;
    }
    p.drawing = fields[3];
    p.colours.assign(fields.begin() + 4, fields.end());
    for (const auto& c : p.colours)
      if (c != "edition" && c != "edition-light" && !parseHex(c)) bad("bad colour " + c);
    pictures.push_back(std::move(p));
  }
  if (editions.empty()) bad("no edition lines");
  return ok;
}

// --- drawing ---

Rgba mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba colourOf(const Picture& p, size_t index, const Edition* edition, Rgba fallback) {
  if (index >= p.colours.size()) return fallback;
  const std::string& text = p.colours[index];
  Rgba editionColour = edition ? edition->colour : Rgba{0.83, 0.15, 0.17, 1};
  if (text == "edition") return editionColour;
  if (text == "edition-light") return mix(editionColour, {1, 1, 1, 1}, 0.82);
  return parseHex(text).value_or(fallback);
}

void setColour(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

std::string utf8Of(unsigned codePoint) {
  std::string out;
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return out;
}

// Text centred in a box, at the largest size up to `maxSize` that fits the box's width.
void drawCentredText(cairo_t* cr, const std::string& text, const char* family, bool bold, double maxSize, double cx,
                     double cy, double maxWidth, Rgba colour, double turnDegrees = 0) {
  if (text.empty() || maxSize <= 0) return;
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, family);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_text(layout, text.c_str(), -1);
  double size = maxSize;
  PangoRectangle ink, logical;
  for (int attempt = 0; attempt < 8; ++attempt) {
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    if (logical.width <= maxWidth || logical.width == 0) break;
    size *= maxWidth / logical.width * 0.98;
  }
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, turnDegrees * M_PI / 180);
  // Glyphs centre on their ink, texts on their line box, so both sit in the middle of the picture.
  bool glyph = std::string(family) == kIconFont;
  double ox = glyph ? ink.x + ink.width / 2.0 : logical.x + logical.width / 2.0;
  double oy = glyph ? ink.y + ink.height / 2.0 : logical.y + logical.height / 2.0;
  cairo_move_to(cr, -ox, -oy);
  setColour(cr, colour);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  pango_font_description_free(font);
  g_object_unref(layout);
}

// "f104" or "f021@72": a code point of the icon font and how far it is turned, in degrees.
bool parseGlyph(const std::string& drawing, std::string& glyph, double& turn) {
  auto at = drawing.find('@');
  try {
    unsigned cp = static_cast<unsigned>(std::stoul(drawing.substr(0, at), nullptr, 16));
    if (cp == 0 || cp > 0xFFFF) return false;
    glyph = utf8Of(cp);
    turn = at == std::string::npos ? 0 : std::stod(drawing.substr(at + 1));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void drawGlyph(cairo_t* cr, const Picture& p, double w, double h, double fraction, Rgba colour) {
  std::string glyph;
  double turn = 0;
  if (!parseGlyph(p.drawing, glyph, turn)) return;
  double side = std::min(w, h);
  drawCentredText(cr, glyph, kIconFont, false, side * fraction, w / 2, h / 2, w * 0.95, colour, turn);
}

const Rgba kWhite{1, 1, 1, 1};
const Rgba kClear{0, 0, 0, 0};

// The welcome pages and the start-up background share one design: the edition's colour, its mark
// (a disc with the first character of its name), its name and its slogan.
void drawEditionMark(cairo_t* cr, const Edition& e, double cx, double cy, double radius, Rgba disc, Rgba text) {
  setColour(cr, disc);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  std::string first = e.displayName.substr(0, std::min<size_t>(e.displayName.size(), 3));  // one CJK character
  drawCentredText(cr, first, kTextFont, true, radius * 1.1, cx, cy, radius * 1.6, text);
}

bool drawPicture(cairo_t* cr, const Picture& p, const Edition* e, double w, double h) {
  Rgba c0 = colourOf(p, 0, e, {0.5, 0.5, 0.5, 1});
  const std::string& k = p.kind;
  if (k == "icon") {
    if (p.colours.size() > 1) {
      setColour(cr, colourOf(p, 1, e, kClear));
      cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2, 0, 2 * M_PI);
      cairo_fill(cr);
      drawGlyph(cr, p, w, h, 0.55, c0);
    } else {
      drawGlyph(cr, p, w, h, 0.8, c0);
    }
  } else if (k == "tile") {
    setColour(cr, colourOf(p, 1, e, kClear));
    roundedRect(cr, 0, 0, w, h, std::min(w, h) * 0.22);
    cairo_fill(cr);
    drawGlyph(cr, p, w, h, 0.6, c0);
  } else if (k == "bar" || k == "shadow") {
    Rgba c1 = colourOf(p, 1, e, c0);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(gradient, 0, c0.r, c0.g, c0.b, c0.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1, c1.r, c1.g, c1.b, c1.a);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
  } else if (k == "box") {
    double radius = std::atof(p.drawing.c_str());
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, radius);
    setColour(cr, c0);
    cairo_fill_preserve(cr);
    if (p.colours.size() > 1) {
      setColour(cr, colourOf(p, 1, e, kClear));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
  } else if (k == "bubble") {
    // The tail sits in the top corner, inside the caps, so the bubble stretches without bending it.
    bool right = p.drawing == "right";
    double tail = 6, body = w - tail;
    roundedRect(cr, right ? 0 : tail, 0, body, h, 12);
    double tx = right ? w : 0, bx = right ? body : tail;
    cairo_move_to(cr, bx, 10);
    cairo_line_to(cr, tx, 14);
    cairo_line_to(cr, bx, 20);
    cairo_close_path(cr);
    setColour(cr, c0);
    // A second colour outlines the bubble, so a white bubble still shows on a white page.
    if (p.colours.size() > 1) {
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 1);
      setColour(cr, colourOf(p, 1, e, c0));
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  } else if (k == "dot") {
    setColour(cr, c0);
    cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2, 0, 2 * M_PI);
    cairo_fill(cr);
  } else if (k == "pointer") {
    // A triangle whose base is the picture's top (or bottom) edge and whose tip points the way the
    // drawing says; a second colour outlines the two slanted sides, so it joins the box it hangs
    // from without a line across its base.
    const bool up = p.drawing == "up";
    const double base = up ? h : 0, tip = up ? 0 : h;
    cairo_move_to(cr, 0, base);
    cairo_line_to(cr, w / 2, tip);
    cairo_line_to(cr, w, base);
    cairo_close_path(cr);
    setColour(cr, c0);
    cairo_fill(cr);
    if (p.colours.size() > 1) {
      cairo_move_to(cr, 0.5, base);
      cairo_line_to(cr, w / 2, tip + (up ? 0.5 : -0.5));
      cairo_line_to(cr, w - 0.5, base);
      cairo_set_line_width(cr, 1);
      setColour(cr, colourOf(p, 1, e, kClear));
      cairo_stroke(cr);
    }
  } else if (k == "ring") {
    double line = std::max(std::min(w, h) * 0.12, 1.5), radius = std::min(w, h) / 2 - line / 2;
    cairo_set_line_width(cr, line);
    setColour(cr, colourOf(p, 1, e, kClear));
    cairo_arc(cr, w / 2, h / 2, radius, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, c0);
    cairo_arc(cr, w / 2, h / 2, radius, -M_PI / 2, M_PI);
    cairo_stroke(cr);
  } else if (k == "placeholder") {
    setColour(cr, c0);
    cairo_paint(cr);
    if (e && std::min(w, h) >= 60) {
      // An edition's placeholder carries its name under the picture mark.
      drawGlyph(cr, p, w, h * 0.8, 0.35, colourOf(p, 1, e, kWhite));
      drawCentredText(cr, e->displayName, kTextFont, true, std::min(h * 0.1, 18.0), w / 2, h * 0.78, w * 0.8,
                      mix(e->colour, kWhite, 0.35));
    } else {
      drawGlyph(cr, p, w, h, 0.45, colourOf(p, 1, e, kWhite));
    }
  } else if (k == "badge") {
    setColour(cr, c0);
    roundedRect(cr, 0, 0, w, h, h / 2);
    cairo_fill(cr);
    drawCentredText(cr, p.drawing, kTextFont, false, h * 0.6, w / 2, h / 2, w - h / 2, colourOf(p, 1, e, kWhite));
  } else if (k == "text") {
    drawCentredText(cr, p.drawing, kTextFont, false, h * 0.6, w / 2, h / 2, w, c0);
  } else if (k == "switch") {
    bool on = p.drawing == "on";
    setColour(cr, on ? c0 : Rgba{0.88, 0.88, 0.9, 1});
    roundedRect(cr, 0, 0, w, h, h / 2);
    cairo_fill(cr);
    setColour(cr, kWhite);
    cairo_arc(cr, on ? w - h / 2 : h / 2, h / 2, h / 2 - 1.5, 0, 2 * M_PI);
    cairo_fill(cr);
  } else if (k == "meter") {
    setColour(cr, {0, 0, 0, 0.6});
    roundedRect(cr, 0, 0, w, h, 8);
    cairo_fill(cr);
    drawCentredText(cr, utf8Of(0xf130), kIconFont, false, h * 0.55, w * 0.35, h / 2, w * 0.4, c0);
    int level = std::clamp(std::atoi(p.drawing.c_str()), 0, 6);
    for (int i = 0; i < 6; ++i) {
      double bh = 3, by = h * 0.75 - i * (bh + 3), bw = 6 + i * 3;
      setColour(cr, i < level ? c0 : Rgba{1, 1, 1, 0.25});
      cairo_rectangle(cr, w * 0.58, by, bw, bh);
      cairo_fill(cr);
    }
  } else if (!e) {
    return false;  // the edition kinds need an edition
  } else if (k == "logo") {
    double markRadius = std::min(h * 0.42, w * 0.12);
    drawEditionMark(cr, *e, markRadius + 2, h / 2, markRadius, c0, kWhite);
    drawCentredText(cr, e->displayName, kTextFont, true, std::min(h * 0.5, 40.0), (2 * markRadius + 4 + w) / 2, h / 2,
                    w - 2 * markRadius - 8, c0);
  } else if (k == "title") {
    drawCentredText(cr, e->displayName, kTextFont, true, h * 0.45, w / 2, h / 2, w * 0.6, c0);
  } else if (k == "share") {
    setColour(cr, c0);
    roundedRect(cr, 0, 0, w, h, w * 0.22);
    cairo_fill(cr);
    drawEditionMark(cr, *e, w / 2, h / 2, w * 0.34, kWhite, e->colour);
  } else if (k == "welcome" || k == "startup") {
    Rgba top = mix(e->colour, kWhite, 0.15), bottom = mix(e->colour, {0, 0, 0, 1}, 0.25);
    bool welcome = k == "welcome";
    if (!welcome) {
      top = kWhite;
      bottom = kWhite;
    }
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, 1);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, 1);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    Rgba ink = welcome ? kWhite : e->colour;
    if (welcome) {
      int page = std::clamp(std::atoi(p.drawing.c_str()), 1, 4);
      static const char* const kPages[] = {"新闻 · 每日更新", "直播 · 电视与广播", "互动 · 爆料与评论", "开始体验"};
      drawEditionMark(cr, *e, w / 2, h * 0.36, w * 0.16, kWhite, e->colour);
      drawCentredText(cr, e->displayName, kTextFont, true, w * 0.09, w / 2, h * 0.52, w * 0.85, ink);
      drawCentredText(cr, kPages[page - 1], kTextFont, false, w * 0.055, w / 2, h * 0.6, w * 0.85, ink);
      for (int i = 1; i <= 4; ++i) {
        setColour(cr, i == page ? kWhite : Rgba{1, 1, 1, 0.4});
        cairo_arc(cr, w / 2 + (i - 2.5) * 16, h * 0.9, 4, 0, 2 * M_PI);
        cairo_fill(cr);
      }
    } else {
      // The advert covers the top of the start-up view; the edition's mark and name stay visible
      // in the band at the bottom.
      double band = h * 0.18, y = h - band;
      setColour(cr, mix(e->colour, kWhite, 0.92));
      cairo_rectangle(cr, 0, 0, w, y);
      cairo_fill(cr);
      drawEditionMark(cr, *e, w / 2, y * 0.42, w * 0.14, e->colour, kWhite);
      double mark = band * 0.24;
      drawEditionMark(cr, *e, w * 0.22, y + band / 2, mark, e->colour, kWhite);
      drawCentredText(cr, e->displayName, kTextFont, true, band * 0.26, w * 0.58, y + band * 0.38, w * 0.6, ink);
      drawCentredText(cr, e->slogan, kTextFont, false, band * 0.14, w * 0.58, y + band * 0.68, w * 0.6,
                      {0.45, 0.45, 0.45, 1});
    }
  }
  return true;
}

// PNG at zlib's fastest level, run-length only, with the "up" filter: the pictures are mostly flat
// colours and vertical gradients, which that filter turns into runs of zeros, so the files stay small
// and writing them takes a fraction of what the default settings take.
bool writePng(cairo_surface_t* surface, const std::string& path) {
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Opaque pictures (the full-screen pages, most of the pixels) are written without alpha.
  bool opaque = true;
  for (int y = 0; y < h && opaque; ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x)
      if ((src[x] >> 24) != 0xFF) {
        opaque = false;
        break;
      }
  }
  const size_t channels = opaque ? 3 : 4;
  std::vector<unsigned char> row(static_cast<size_t>(w) * channels);
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png)))
    ok = false;
  else if (ok) {
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
      // Cairo keeps premultiplied native-endian ARGB; PNG wants straight RGBA.
      const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < w; ++x) {
        uint32_t px = src[x];
        unsigned a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        if (a != 0 && a != 255) {
          r = (r * 255 + a / 2) / a;
          g = (g * 255 + a / 2) / a;
          b = (b * 255 + a / 2) / a;
        }
        unsigned char* out = &row[static_cast<size_t>(x) * channels];
        out[0] = static_cast<unsigned char>(std::min(r, 255u));
        out[1] = static_cast<unsigned char>(std::min(g, 255u));
        out[2] = static_cast<unsigned char>(std::min(b, 255u));
        if (!opaque) out[3] = static_cast<unsigned char>(a);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
}

std::string writeJob(const Job& job) {
  const Picture& p = *job.picture;
  double w = job.scale >= 3 ? p.width3 : p.width, h = job.scale >= 3 ? p.height3 : p.height;
  int pw = std::max(1, static_cast<int>(std::lround(w * job.scale)));
  int ph = std::max(1, static_cast<int>(std::lround(h * job.scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, static_cast<double>(pw) / w, static_cast<double>(ph) / h);
  bool drawn = drawPicture(cr, p, job.edition, w, h);
  cairo_destroy(cr);
  std::string error;
  if (!drawn)
    error = "kind " + p.kind + " is drawn for editions only";
  else if (!writePng(surface, job.path))
    error = "cannot write " + job.path;
  cairo_surface_destroy(surface);
  return error;
}

// The files of a picture. An application picture is found by the named-image lookup, which drops a
// ".png" in the name before adding "@2x.png"; an edition picture is also read by the bundle's file
// rule, which adds "@2x" and ".png" to the name as given; the share icons are read as plain files.
std::vector<Job> jobsOf(const Picture& p, const std::vector<Edition>& editions, const fs::path& out) {
  std::vector<Job> jobs;
  if (!p.perEdition && p.name.rfind("station/icons/", 0) == 0) {
    // The station's own pictures (the side menu's row icons it hands out) are served as one file
    // each, at the @2x size the rows ask for.
    jobs.push_back({&p, nullptr, 2, (out / p.name).string()});
    return jobs;
  }
  if (!p.perEdition) {
    std::string base = p.name;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
    for (int scale : {2, 3})
      jobs.push_back({&p, nullptr, scale, (out / (base + "@" + std::to_string(scale) + "x.png")).string()});
    return jobs;
  }
  for (const auto& e : editions) {
    fs::path folder = out / (e.bundle + ".bundle");
    for (int scale : {2, 3})
      jobs.push_back({&p, &e, scale, (folder / (p.name + "@" + std::to_string(scale) + "x.png")).string()});
    if (p.kind != "share") continue;
    // The share icon is read as the plain file, at its size in pixels.
    std::string plain = p.name;
    if (plain.size() <= 4 || plain.compare(plain.size() - 4, 4, ".png") != 0) plain += ".png";
    jobs.push_back({&p, &e, 1, (folder / plain).string()});
  }
  return jobs;
}

}  // namespace imagegen

int main(int argc, char** argv) {
  using namespace imagegen;
  fs::path table, editionsDir, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--table")
      table = argv[i + 1];
    else if (flag == "--editions")
      editionsDir = argv[i + 1];
    else if (flag == "--out")
      out = argv[i + 1];
  }
  if (table.empty() || out.empty()) {
    std::cerr << "usage: tvapp_imagegen --table FILE --editions FOLDER --out FOLDER\n";
    return 2;
  }
  auto started = std::chrono::steady_clock::now();
  std::vector<Edition> editions;
  std::vector<Picture> pictures;
  if (!readTable(table, editionsDir, editions, pictures)) return 1;

  std::error_code ec;
  fs::create_directories(out, ec);
  for (const auto& e : editions) fs::create_directories(out / (e.bundle + ".bundle"), ec);
  std::vector<Job> jobs;
  for (const auto& p : pictures)
    for (auto& job : jobsOf(p, editions, out)) {
      fs::create_directories(fs::path(job.path).parent_path(), ec);
      jobs.push_back(std::move(job));
    }

  // Large pictures dominate (PNG compression of full-screen pages), so the files are shared out
  // among a few threads; each draws on its own surface.
  std::atomic<size_t> next{0};
  std::mutex errorsMutex;
  std::vector<std::string> errors;
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (size_t i = next++; i < jobs.size(); i = next++) {
        std::string error = writeJob(jobs[i]);
        if (error.empty()) continue;
        std::lock_guard lock(errorsMutex);
        errors.push_back("line " + std::to_string(jobs[i].picture->line) + ": " + error);
      }
    });
  for (auto& w : workers) w.join();
  for (const auto& e : errors) std::cerr << "imagegen: " << e << "\n";
  if (!errors.empty()) return 1;

  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char summary[160];
  std::snprintf(summary, sizeof summary, "imagegen: %zu pictures (%zu files, %zu editions) in %.2f s", pictures.size(),
                jobs.size(), editions.size(), seconds);
  std::cout << summary << std::endl;
  return 0;
}
