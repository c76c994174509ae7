/*
 * Times the drawing layer on one full phone screen and on a camera preview, and holds each against
 * the same picture painted with cairo and pango directly. drawScreen() and raw::drawScreen() share
 * titles, details and thumbnails and repeat each other's coordinates and colours, so a change to
 * one has to be made in the other or the ratio compares different work. Pictures and camera frames
 * are built once in function statics, which the benchmarks touch before their timed loops. PNG
 * encoding is timed alone and together with drawing. The ratio pairs are handed over during static
 * initialisation, before main() runs the benchmarks.
 */
#include "platform/media/CameraPattern.h"
#include "platform/media/Player.h"
#include "platform/render/Canvas.h"
#include "platform/render/ViewDrawers.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using render::Canvas;
using render::Color;
using render::ContentMode;
using render::Font;
using render::TextStyle;

namespace {

// Ten thumbnails of 180×120 pixels (90×60 points at scale 2), each a gradient, decoded once as the
// named-image cache would.
const std::vector<ui::ImageRef>& thumbnails() {
  // The list is made on the first call and then shared by the canvas drawing and by raw::Pictures,
  // so both sides paint the same pixels.
  static const std::vector<ui::ImageRef> images = [] {
    std::vector<ui::ImageRef> list;
    for (int i = 0; i < 10; ++i) {
      // 90 × 60 points at scale 2 give the 180 × 120 pixels; the six bands of 10 points below
      // cover the full height, which leaves no transparent pixel.
      Canvas source(90, 60, 2);
      for (int band = 0; band < 6; ++band)
        source.fillRect({0, band * 10.0, 90, 10}, Color(0.1 * i, 0.15 * band, 1 - 0.08 * i));
      source.fillRect({30, 15, 30, 30}, Color(1, 1, 1, 0.6), 15);
      // Going through PNG bytes gives an image that came from encoded data, as a loaded picture
      // does, instead of one taken straight from a canvas.
      auto image = ui::Image::withData(source.pngData(), 2);
      // The result is dropped: asking for the pixels here keeps any decoding that waits for the
      // first request out of the timed drawing.
      image->rgba();
      list.push_back(image);
    }
    return list;
  }();
  return images;
}

// Both drawings index this by row number without wrapping, so it needs at least as many entries as
// there are rows, now eight.
const char* const kTitles[] = {
    "新闻联播 Evening News", "今日说法",         "FM 101.8 音乐广播", "天气预报 Weather", "体育新闻：全运会开幕",
    "少儿频道 Kids",         "财经频道 Finance", "都市晚报 City",     "戏曲 Opera 经典",  "纪录片《家乡》",
};
// Picked by row % 3, so the number of entries and that divisor belong together.
const char* const kDetails[] = {
    "每天晚上七点准时播出，带您了解国内外大事 Every night at seven",
    "法律故事与案例分析，主持人带您走进法庭 Law and order stories told plainly",
    "Non-stop music all day long with 主持人 live requests and 热门歌曲排行榜",
};

// A full screen: status bar, navigation bar, eight list rows with thumbnails, a banner and a tab
// bar — about 40 rectangles, 30 text boxes and 10 images.
void drawScreen(Canvas& canvas) {
  const auto& images = thumbnails();
  canvas.clear(Color::white());
  // Status and navigation bars.
  canvas.fillRect({0, 0, 375, 64}, Color::rgb8(200, 30, 40));
  // The title style below starts as a copy of this one and so keeps its white colour and centring;
  // only the font differs.
  TextStyle status;
  status.font = Font::system(12, true);
  status.color = Color::white();
  status.alignment = render::TextAlignment::Center;
  canvas.drawText("9:41 中国移动", {0, 0, 375, 20}, status);
  TextStyle title = status;
  title.font = Font::system(18, true);
  canvas.drawText("广播电视台 Radio & TV", {60, 20, 255, 44}, title);
  canvas.drawImageTinted(*images[0], {12, 30, 24, 24}, ContentMode::ScaleAspectFit, Color::white());

  // Banner with a shadow and rounded corners.
  canvas.drawShadow({12, 72, 351, 90}, render::Shadow{Color(0, 0, 0, 0.3), {0, 2}, 4}, 8);
  // The clip lasts until the matching restore(). The shadow is drawn before it because it reaches
  // outside the banner's box and would be cut away.
  canvas.save();
  canvas.clip({12, 72, 351, 90}, 8);
  canvas.drawImage(*images[1], {12, 72, 351, 90}, ContentMode::ScaleAspectFill);
  canvas.fillRect({12, 132, 351, 30}, Color(0, 0, 0, 0.45));
  TextStyle banner;
  banner.font = Font::system(15);
  banner.color = Color::white();
  canvas.drawText("直播：全国广播电视节目颁奖晚会 Live tonight", {20, 132, 335, 30}, banner);
  canvas.restore();

  // List rows.
  TextStyle rowTitle;
  rowTitle.font = Font::system(16, true);
  rowTitle.color = Color::rgb8(34, 34, 34);
  TextStyle rowDetail;
  rowDetail.font = Font::system(13);
  rowDetail.color = Color::rgb8(120, 120, 120);
  rowDetail.numberOfLines = 2;
  rowDetail.verticalAlignment = render::VerticalAlignment::Top;
  TextStyle badge;
  badge.font = Font::system(11);
  badge.color = Color::white();
  badge.alignment = render::TextAlignment::Center;
  for (int row = 0; row < 8; ++row) {
    // Row 7 starts at 170 + 7 × 52 = 534 and ends at 586, clear of the tab bar at 618.
    double y = 170 + row * 52.0;
    canvas.save();
    canvas.translate(0, y);
    canvas.clip({0, 0, 375, 52});  // cells clip, which also keeps their opacity group small
    // Rows 2 and 5 are drawn at 0.6 and the others at full opacity. The layer needs a restore() of
    // its own, which is why the row ends with two.
    canvas.beginLayer(row % 3 == 2 ? 0.6 : 1);
    canvas.fillRect({0, 0, 375, 52}, row % 2 ? Color::white() : Color::rgb8(248, 248, 250));
    // Rows 0 to 7 take pictures 2 to 9, so none repeats picture 0 of the navigation bar or picture
    // 1 of the banner.
    canvas.drawImage(*images[(row + 2) % images.size()], {12, 6, 60, 40}, ContentMode::ScaleAspectFill);
    canvas.strokeBorder({12, 6, 60, 40}, 0.5, Color::rgb8(220, 220, 220), 4);
    // The style is shared by all rows; without the clearing, the red range of an even row would
    // stay on the odd row after it.
    rowTitle.attributes.clear();
    // Even rows get their first two characters in red, which the reference does with a redPrefix
    // of 2.
    if (row % 2 == 0) rowTitle.attributes.push_back({0, 2, Color::rgb8(200, 30, 40), std::nullopt});
    canvas.drawText(kTitles[row], {80, 3, 230, 20}, rowTitle);
    canvas.drawText(kDetails[row % 3], {80, 21, 230, 31}, rowDetail);
    canvas.fillRect({320, 16, 44, 20}, Color::rgb8(200, 30, 40), 10);
    canvas.drawText(row % 2 ? "直播" : "LIVE", {320, 16, 44, 20}, badge);
    // Half a point is one pixel at scale 2, and 51.5 puts the line on the last pixel row of the
    // 52-point cell.
    canvas.fillRect({80, 51.5, 295, 0.5}, Color::rgb8(225, 225, 225));
    canvas.restore();
    canvas.restore();
  }

  // Tab bar.
  canvas.fillRect({0, 618, 375, 49}, Color::rgb8(250, 250, 250));
  canvas.fillRect({0, 618, 375, 0.5}, Color::rgb8(200, 200, 200));
  const char* const tabs[] = {"首页", "直播", "点播", "Radio", "我的"};
  TextStyle tab;
  tab.font = Font::system(10);
  tab.alignment = render::TextAlignment::Center;
  for (int i = 0; i < 5; ++i) {
    double x = i * 75.0;
    tab.color = i == 0 ? Color::rgb8(200, 30, 40) : Color::rgb8(140, 140, 140);
    canvas.fillRect({x + 25, 622, 25, 25}, tab.color.withAlpha(0.15), 6);
    canvas.drawText(tabs[i], {x, 650, 75, 14}, tab);
  }
  // The returned image is dereferenced at once, so named() has to give one for this name too.
  // raw::drawScreen() paints the matching box by hand at its end.
  canvas.drawImage(*ui::Image::named("no_such_nav_icon"), {339, 30, 24, 24});
}

}  // namespace

// ---- The reference: the same screen drawn with cairo and pango directly ------------------------
//
// What a program drawing this one screen by hand would do: the pictures turned into cairo surfaces
// once, one pango context with the canvas's font options, a layout per text, the same shapes, clips,
// opacity groups and blurred shadow. The canvas against it shows what our drawing layer costs.
namespace raw {

// Turns the thumbnails' RGBA bytes into cairo image surfaces in the constructor, keeping the order
// of thumbnails() so that an index means the same picture in both drawings. The surfaces live as
// long as the process.
struct Pictures {
  std::vector<cairo_surface_t*> surfaces;
  Pictures() {
    for (const auto& image : thumbnails()) {
      const int w = image->pixelWidth(), h = image->pixelHeight();
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      unsigned char* data = cairo_image_surface_get_data(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      const auto& rgba = image->rgba();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // The source rows are packed, 4 bytes a pixel with no padding, while the cairo rows
          // below are stepped by the surface's own stride, which may be wider.
          const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
          const uint32_t a = p[3];
          // Cairo's ARGB32 holds colours already multiplied by alpha. Adding 127 rounds to the
          // nearest value: 101 at alpha 128 is 50.7, and (12928 + 127) / 255 gives 51 where plain
          // division would give 50.
          auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
          // Cairo reads each pixel as one 32-bit word in the machine's byte order with alpha on
          // top, so the word is put together by shifts instead of by copying bytes.
          reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride)[x] =
              a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
        }
      // Cairo has to be told that the pixels were written behind its back, or it may go on using
      // what it knew of the surface before.
      cairo_surface_mark_dirty(surface);
      surfaces.push_back(surface);
    }
  }
};

// The first call also makes the thumbnails if need be. BM_DrawScreenRawCairo calls it ahead of its
// loop so that the conversion is not timed.
const Pictures& pictures() {
  static const Pictures p;
  return p;
}

// Colours are given as 0 to 255 as in Color::rgb8(), but the alpha is already 0 to 1.
void rgb(cairo_t* cr, int r, int g, int b, double a = 1) {
  cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a);
}

// Adds an outline to the current path without clearing it or painting. The row borders rely on
// this: two outlines, one inside the other, go into one path and are filled as a ring.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  if (radius <= 0) return cairo_rectangle(cr, x, y, w, h);
  // Without a new sub-path, cairo would draw a line from the path's last point to the start of the
  // first arc. The arcs run clockwise from the top right corner, and cairo joins them with the
  // straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Paints with the source that the caller has set, and clears the path first so that leftovers of
// an earlier shape are not filled too.
void fill(cairo_t* cr, double x, double y, double w, double h, double radius = 0) {
  cairo_new_path(cr);
  roundedRect(cr, x, y, w, h, radius);
  cairo_fill(cr);
}

// A picture scaled to fill its box (aspect kept, centred, cut to the box).
void picture(cairo_t* cr, cairo_surface_t* surface, double x, double y, double w, double h, bool fit = false) {
  const double pw = cairo_image_surface_get_width(surface), ph = cairo_image_surface_get_height(surface);
  // The larger ratio fills the box, the smaller one fits inside it. A 180 × 120 picture in the 351
  // × 90 banner gets max(1.95, 0.75) = 1.95, so it is 234 high, starts 72 above the box and loses
  // 72 at each end to the clip.
  const double s = fit ? std::min(w / pw, h / ph) : std::max(w / pw, h / ph);
  // The save keeps the clip, the move and the scale from reaching the caller's next shapes.
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_translate(cr, x + (w - pw * s) / 2, y + (h - ph * s) / 2);
  cairo_scale(cr, s, s);
  // The source is tied to the coordinates in force when it is set, so this has to come after the
  // move and the scale.
  cairo_set_source_surface(cr, surface, 0, 0);
  // Samples taken just past the picture's edge repeat the edge pixels; otherwise they would mix
  // with transparency and leave soft borders.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

// Holds one pango context for all texts of a screen, so font options are set once and each draw()
// makes only a layout. The destructor gives back the single reference it holds, so an object of
// this type must not be copied.
struct Text {
  PangoContext* context;
  explicit Text(cairo_t* cr) {
    context = pango_cairo_create_context(cr);
    // With whole-pixel rounding and hinting off, glyph positions and widths do not snap to the
    // pixel grid. These settings have to stay equal to the canvas's, or the two screens would
    // break and cut lines differently.
    pango_context_set_round_glyph_positions(context, FALSE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
  }
  ~Text() { g_object_unref(context); }

  // A text in a box: centred or left, vertically centred or at the top, cut to `lines` lines.
  void draw(cairo_t* cr, const char* text, double x, double y, double w, double h, double size, bool bold, bool centre,
            int lines = 1, int redPrefix = 0, bool top = false) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_text(layout, text, -1);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, render::kSystemFontFamilies);
    // An absolute size is in device units times PANGO_SCALE and takes no account of a screen
    // resolution, so 16 here means 16 units of the drawing, in line with the coordinates.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, centre ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    // A negative height is read by pango as a number of lines per paragraph. Together with the
    // width and the ellipsis mode, it cuts a longer text with an ellipsis at the end of its last
    // allowed line.
    pango_layout_set_height(layout, -lines);
    if (redPrefix > 0) {
      PangoAttrList* attrs = pango_attr_list_new();
      // Pango's colours have 16 bits a channel; times 257 stretches 0..255 exactly onto 0..65535.
      PangoAttribute* red = pango_attr_foreground_new(200 * 257, 30 * 257, 40 * 257);
      red->start_index = 0;
      // Attribute ranges count bytes, while redPrefix counts characters. Two characters of "新闻联播"
      // are 6 bytes in UTF-8, two of "FM 101.8" are 2. The text must have at least redPrefix
      // characters.
      red->end_index = static_cast<guint>(g_utf8_offset_to_pointer(text, redPrefix) - text);
      // The list takes over the attribute, and the layout then holds its own reference to the
      // list, so the unref below is the only release needed here.
      pango_attr_list_insert(attrs, red);
      pango_layout_set_attributes(layout, attrs);
      pango_attr_list_unref(attrs);
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double height = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // Half of the spare height goes above the text. When the text is taller than its box the
    // offset turns negative, and the clip cuts equally from top and bottom.
    cairo_move_to(cr, x, top ? y : y + (h - height) / 2);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
  }
};

// The banner's shadow: a rounded rectangle's mask blurred with three box passes each way.
void shadow(cairo_t* cr, double scale) {
  // The sigma is half of the blur of 4 given to drawShadow(). The margin leaves room for the blur
  // to run out: ceil(6) + 1 = 7 points on each side.
  const double sigma = 2, margin = std::ceil(sigma * 3) + 1;
  // The y of 74 is the banner's 72 plus the shadow's offset of 2. With the margin, the mask covers
  // 365 × 104 points, or 730 × 208 pixels at scale 2.
  const double x = 12 - margin, y = 74 - margin, w = 351 + 2 * margin, h = 90 + 2 * margin;
  const int mw = static_cast<int>(std::ceil(w * scale)), mh = static_cast<int>(std::ceil(h * scale));
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
  cairo_t* m = cairo_create(mask);
  cairo_scale(m, scale, scale);
  // Moves the mask's top left corner to (x, y), so the shape below can be given in screen
  // coordinates.
  cairo_translate(m, -x, -y);
  roundedRect(m, 12, 74, 351, 90, 8);
  cairo_fill(m);
  cairo_destroy(m);
  // Drawing has to be finished before the bytes are read and written directly.
  cairo_surface_flush(mask);
  uint8_t* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  // At scale 2 the radius is 4 pixels and the window 9. Three passes spread the edge by 12 pixels
  // at most, which fits in the margin of 14.
  const int r = static_cast<int>(std::lround(sigma * scale)), window = 2 * r + 1;
  std::vector<uint8_t> line;
  // Blurs one row or column in place; `step` is the byte distance between neighbours, 1 along a
  // row and the stride down a column. The samples are copied to `line` first, since the running
  // sum still needs old values that have been overwritten by then.
  auto blur = [&](uint8_t* p, int count, int step) {
    line.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) line[static_cast<size_t>(i)] = p[static_cast<ptrdiff_t>(i) * step];
    int sum = 0;
    // Starts the sum with the first r samples; the loop adds sample i + r before writing, so pixel
    // 0 already sees samples 0 to r.
    for (int i = 0; i < std::min(r, count); ++i) sum += line[static_cast<size_t>(i)];
    for (int i = 0; i < count; ++i) {
      // The sum slides along by adding the sample that enters and taking off the one that leaves,
      // so the cost does not grow with the radius. Samples beyond either end count as zero, yet
      // the division stays by the full window, which lets the shadow fade out at the mask's
      // border.
      if (i + r < count) sum += line[static_cast<size_t>(i + r)];
      if (i - r - 1 >= 0) sum -= line[static_cast<size_t>(i - r - 1)];
      p[static_cast<ptrdiff_t>(i) * step] = static_cast<uint8_t>((sum + window / 2) / window);
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    for (int row = 0; row < mh; ++row) blur(data + static_cast<ptrdiff_t>(row) * stride, mw, 1);
    for (int col = 0; col < mw; ++col) blur(data + col, mh, stride);
  }
  cairo_surface_mark_dirty(mask);
  // With the device scale set, the mask measures 365 × 104 points again and lands at (x, y) pixel
  // for pixel on the scaled target.
  cairo_surface_set_device_scale(mask, scale, scale);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
  // Only the mask's coverage is used; the colour is the black at 0.3 set just before.
  cairo_mask_surface(cr, mask, x, y);
  cairo_surface_destroy(mask);
}

// The screen of drawScreen(), stroke for stroke.
void drawScreen(cairo_t* cr, double scale) {
  const auto& images = pictures().surfaces;
  // Made from the context after the caller has scaled it, since pango takes the transformation
  // into account when the context is created.
  Text text(cr);
  cairo_save(cr);
  // SOURCE replaces what the surface holds instead of blending over it, as a clear does. The save
  // and restore put the normal operator back for the rest of the screen.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_restore(cr);
  rgb(cr, 200, 30, 40);
  fill(cr, 0, 0, 375, 64);
  cairo_set_source_rgb(cr, 1, 1, 1);
  text.draw(cr, "9:41 中国移动", 0, 0, 375, 20, 12, true, true);
  text.draw(cr, "广播电视台 Radio & TV", 60, 20, 255, 44, 18, true, true);
  {
    // The icon: the picture's shape in white, fitted into its box.
    const double pw = cairo_image_surface_get_width(images[0]), ph = cairo_image_surface_get_height(images[0]);
    // The fit scale is min(24 / 180, 24 / 120) = 0.133, so the picture is 24 × 16 and sits 4
    // points below the top of its box, at y 34.
    const double s = std::min(24 / pw, 24 / ph);
    cairo_save(cr);
    cairo_translate(cr, 12 + (24 - pw * s) / 2, 30 + (24 - ph * s) / 2);
    cairo_scale(cr, s, s);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Only the picture's alpha counts here. The thumbnails are opaque, so the icon comes out as a
    // plain white rectangle.
    cairo_mask_surface(cr, images[0], 0, 0);
    cairo_restore(cr);
  }

  // Drawn before the clip is set, as in drawScreen(), because it spreads past the banner's edges.
  shadow(cr, scale);
  cairo_save(cr);
  cairo_new_path(cr);
  // The rounded clip shapes the picture and also the dark strip, whose lower corners would
  // otherwise stand out square.
  roundedRect(cr, 12, 72, 351, 90, 8);
  cairo_clip(cr);
  picture(cr, images[1], 12, 72, 351, 90);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  fill(cr, 12, 132, 351, 30);
  cairo_set_source_rgb(cr, 1, 1, 1);
  text.draw(cr, "直播：全国广播电视节目颁奖晚会 Live tonight", 20, 132, 335, 30, 15, false, false);
  cairo_restore(cr);

  for (int row = 0; row < 8; ++row) {
    cairo_save(cr);
    cairo_translate(cr, 0, 170 + row * 52.0);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 375, 52);
    cairo_clip(cr);
    const bool faded = row % 3 == 2;
    // Only rows 2 and 5 pay for a group. It is opened after the cell's clip, which keeps its
    // intermediate surface to the size of one row.
    if (faded) cairo_push_group(cr);
    if (row % 2)
      cairo_set_source_rgb(cr, 1, 1, 1);
    else
      rgb(cr, 248, 248, 250);
    fill(cr, 0, 0, 375, 52);
    picture(cr, images[static_cast<size_t>(row + 2) % images.size()], 12, 6, 60, 40);
    rgb(cr, 220, 220, 220);
    cairo_new_path(cr);
    // The border is the area between a 60 × 40 outline with radius 4 and one half a point further
    // in with radius 3.5. Under the even-odd rule the inner area is counted twice and stays empty,
    // leaving a ring of 0.5 points.
    roundedRect(cr, 12, 6, 60, 40, 4);
    roundedRect(cr, 12.5, 6.5, 59, 39, 3.5);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    rgb(cr, 34, 34, 34);
    text.draw(cr, kTitles[row], 80, 3, 230, 20, 16, true, false, 1, row % 2 == 0 ? 2 : 0);
    rgb(cr, 120, 120, 120);
    // The last argument puts the two-line text at the top of its box, like the Top alignment of
    // rowDetail; the single-line texts are centred vertically.
    text.draw(cr, kDetails[row % 3], 80, 21, 230, 31, 13, false, false, 2, 0, true);
    rgb(cr, 200, 30, 40);
    fill(cr, 320, 16, 44, 20, 10);
    cairo_set_source_rgb(cr, 1, 1, 1);
    text.draw(cr, row % 2 ? "直播" : "LIVE", 320, 16, 44, 20, 11, false, true);
    rgb(cr, 225, 225, 225);
    fill(cr, 80, 51.5, 295, 0.5);
    if (faded) {
      // The group is painted once at 0.6, so the row fades as one picture. Fading each shape by
      // itself would let the background show through the thumbnail and the badge. The pop must
      // come before the cell's restore, since groups and saves nest.
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, 0.6);
    }
    cairo_restore(cr);
  }

  rgb(cr, 250, 250, 250);
  fill(cr, 0, 618, 375, 49);
  rgb(cr, 200, 200, 200);
  fill(cr, 0, 618, 375, 0.5);
  const char* const tabs[] = {"首页", "直播", "点播", "Radio", "我的"};
  for (int i = 0; i < 5; ++i) {
    const double x = i * 75.0;
    // The first tab takes the red accent and the rest grey; the same three numbers serve for the
    // faint square and for the label.
    const int r = i == 0 ? 200 : 140, g = i == 0 ? 30 : 140, b = i == 0 ? 40 : 140;
    rgb(cr, r, g, b, 0.15);
    fill(cr, x + 25, 622, 25, 25, 6);
    rgb(cr, r, g, b);
    text.draw(cr, tabs[i], x, 650, 75, 14, 10, false, true);
  }
  // The missing icon's stand-in: a grey box with a border and the picture's name.
  rgb(cr, 222, 222, 226);
  fill(cr, 339, 30, 24, 24);
  rgb(cr, 160, 160, 168);
  cairo_new_path(cr);
  cairo_rectangle(cr, 339, 30, 24, 24);
  // The inner rectangle is one point smaller on each side, so the even-odd fill leaves a border
  // one point wide.
  cairo_rectangle(cr, 340, 31, 22, 22);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  // No restore follows on this path, so the normal fill rule is put back by hand.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  rgb(cr, 96, 96, 104);
  text.draw(cr, "no_such_nav_icon", 341, 32, 20, 20, 6, false, true, 2);
}

}  // namespace raw

// Drawing one full 375×667 screen at scale 2, the canvas included.
static void BM_DrawScreen(benchmark::State& state) {
  // Makes the pictures before timing starts, so the first pass does not pay for them.
  thumbnails();
  for (auto _ : state) {
    // The canvas is created inside the loop on purpose of the comparison: the reference also
    // creates and frees its surface in each pass.
    Canvas canvas(375, 667, 2);
    drawScreen(canvas);
    // Reading a pixel back gives the compiler a result it must keep, so the drawing is not dropped
    // as unused.
    benchmark::DoNotOptimize(canvas.pixel(0, 0));
  }
  // TVAPP_RENDER_SAMPLE=file.png keeps a copy of the screen to look at.
  if (const char* sample = std::getenv("TVAPP_RENDER_SAMPLE")) {
    // A fresh canvas is drawn after the loop, so writing the sample file adds nothing to the time.
    Canvas canvas(375, 667, 2);
    drawScreen(canvas);
    canvas.writePng(sample);
  }
}
BENCHMARK(BM_DrawScreen)->Unit(benchmark::kMillisecond);

// The reference: the same screen drawn straight with cairo and pango into a surface of the same size.
static void BM_DrawScreenRawCairo(benchmark::State& state) {
  raw::pictures();
  for (auto _ : state) {
    // 750 × 1334 is 375 × 667 at scale 2; the cairo_scale() below lets raw::drawScreen() work in
    // points like the canvas.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    raw::drawScreen(cr, 2);
    cairo_destroy(cr);
    // Waits for pending drawing, so that it counts in the time and the byte read below is the
    // finished one.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
    cairo_surface_destroy(surface);
  }
  // TVAPP_RENDER_SAMPLE=file.png also keeps the reference's screen, as file.png.raw.png.
  if (const char* sample = std::getenv("TVAPP_RENDER_SAMPLE")) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    raw::drawScreen(cr, 2);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, (std::string(sample) + ".raw.png").c_str());
    cairo_surface_destroy(surface);
  }
}
BENCHMARK(BM_DrawScreenRawCairo)->Unit(benchmark::kMillisecond);

// Encoding that screen as PNG bytes.
static void BM_EncodeScreenPng(benchmark::State& state) {
  // The screen is drawn once outside the loop, so only the encoding is timed.
  Canvas canvas(375, 667, 2);
  drawScreen(canvas);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string png = canvas.pngData();
    // Each pass encodes the same screen, so keeping the size of the last one is enough for the
    // counter.
    bytes = png.size();
    benchmark::DoNotOptimize(png);
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeScreenPng)->Unit(benchmark::kMillisecond);

// Drawing and encoding: what one screenshot costs.
static void BM_Screenshot(benchmark::State& state) {
  // Picture making stays outside, while the canvas, the drawing and the encoding are all inside
  // the loop.
  thumbnails();
  for (auto _ : state) {
    Canvas canvas(375, 667, 2);
    drawScreen(canvas);
    benchmark::DoNotOptimize(canvas.pngData());
  }
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

// Thirty camera pictures of 640 × 480, a second of the camera, each a different picture.
const std::vector<std::shared_ptr<const media::VideoFrame>>& cameraPictures() {
  // The frames are drawn on the first call and shared by both camera benchmarks, so neither times
  // the making of the pattern.
  static const auto frames = [] {
    std::vector<std::shared_ptr<const media::VideoFrame>> list;
    for (int i = 0; i < 30; ++i) {
      auto frame = std::make_shared<media::VideoFrame>();
      frame->width = 640;
      frame->height = 480;
      frame->time = i / 30.0;
      media::camera_pattern::draw(frame->rgba, 640, 480, 4, i);
      list.push_back(frame);
    }
    return list;
  }();
  return frames;
}

// The recorder's preview (375 × 493 points at scale 2, the picture filling it) drawn with each new
// camera picture, as the window draws it.
constexpr double kPreviewWidth = 375, kPreviewHeight = 493;

static void BM_DrawCameraPicture(benchmark::State& state) {
  const auto& frames = cameraPictures();
  // One canvas serves all passes, so its creation is not timed; each picture covers it whole and
  // replaces the one before.
  Canvas canvas(kPreviewWidth, kPreviewHeight, 2);
  // The picture's rectangle as the preview's aspect fill places it.
  const double scale = std::max(kPreviewWidth / 640, kPreviewHeight / 480);
  // The scale is max(0.586, 1.027) = 1.027, so the picture is 657.3 × 493 points and starts at x =
  // -141.2, y = 0; the sides fall outside the canvas.
  const ui::Rect rect((kPreviewWidth - 640 * scale) / 2, (kPreviewHeight - 480 * scale) / 2, 640 * scale, 480 * scale);
  size_t i = 0;
  for (auto _ : state) {
    // Going round the 30 frames hands over a different picture in each pass, so a result kept from
    // the last frame is of no use.
    render::drawVideoFrame(canvas, frames[i++ % frames.size()], rect);
    benchmark::DoNotOptimize(canvas.pixel(0, 0));
  }
}
BENCHMARK(BM_DrawCameraPicture)->Unit(benchmark::kMillisecond);

// The reference: the same pictures, already in cairo's own pixel format in memory, painted scaled
// into a surface of the same size.
static void BM_DrawCameraPictureFromMemory(benchmark::State& state) {
  // All conversion to cairo's format happens before the loop. What remains in the time is the
  // scaled painting, which is the floor the preview is measured against.
  std::vector<cairo_surface_t*> surfaces;
  for (const auto& frame : cameraPictures()) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame->width, frame->height);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    // The stride is in bytes and the pixels are addressed as 32-bit words, hence the division by
    // 4.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    for (int y = 0; y < frame->height; ++y)
      for (int x = 0; x < frame->width; ++x) {
        const uint8_t* p = &frame->rgba[(static_cast<size_t>(y) * frame->width + x) * 4];
        // The alpha is set to full whatever the frame holds, so the colours need no multiplying as
        // they do in raw::Pictures.
        data[y * stride + x] = 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      }
    cairo_surface_mark_dirty(surface);
    surfaces.push_back(surface);
  }
  cairo_surface_t* target =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kPreviewWidth * 2), int(kPreviewHeight * 2));
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, 2, 2);
  size_t i = 0;
  for (auto _ : state) {
    // picture() fills and centres by default, which gives the same placing as the rectangle in
    // BM_DrawCameraPicture.
    raw::picture(cr, surfaces[i++ % surfaces.size()], 0, 0, kPreviewWidth, kPreviewHeight);
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target)[0]);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  // The surfaces belong to this function alone, unlike those of raw::pictures(), and go with it.
  for (auto* surface : surfaces) cairo_surface_destroy(surface);
}
BENCHMARK(BM_DrawCameraPictureFromMemory)->Unit(benchmark::kMillisecond);

// The initialiser runs before main(), so the pairs are known when runMain() starts. The names have
// to follow the benchmark functions if those are renamed; the measured one comes first, its
// reference second.
static const bool kPairs = [] {
  bench::compare("drawing a screen, canvas / raw cairo", "BM_DrawScreen", "BM_DrawScreenRawCairo", 1.5,
                 bench::Clock::Cpu);
  bench::compare("a camera picture in the recorder's preview / the same picture from memory", "BM_DrawCameraPicture",
                 "BM_DrawCameraPictureFromMemory", 2.0, bench::Clock::Cpu);
  return true;
}();

int main(int argc, char** argv) { return bench::runMain(argc, argv); }
