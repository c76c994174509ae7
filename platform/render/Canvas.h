#pragma once

#include "platform/render/Color.h"
#include "platform/render/TextStyle.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// How an image fills the rectangle it is drawn into; in the order of the UI model's content modes.
// Redraw draws as ScaleToFill.
enum class ContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

// Where an image of `imageSize` points lands when drawn into `bounds` with `mode`. Aspect fill and
// the unscaled modes may reach outside `bounds`; the caller clips when the view clips to bounds.
ui::Rect imageRect(ui::Size imageSize, const ui::Rect& bounds, ContentMode mode);

// A layer shadow: its colour (the layer's shadow opacity multiplied into alpha), offset and blur
// radius in points.
struct Shadow {
  Color color = Color(0, 0, 0, 1.0 / 3);
  ui::Size offset{0, -3};
  double radius = 3;
};

// A text that drawText could not show whole in its box: the text, the part of it that shows (up to
// the last line drawn; empty when the line-break mode ended it with an ellipsis), the box where it
// lands on the canvas (points), and the view that drew it (named by the view-tree walker, empty
// otherwise).
struct CutText {
  std::string text;
  std::string shown;
  ui::Rect box;
  bool ellipsized = false;
  std::string owner;
};

// A text as drawText set it: the text, its box and the lines' own box on the canvas (points), and
// how many lines show.
struct DrawnText {
  std::string text;
  ui::Rect box;
  ui::Rect lines;
  int lineCount = 0;
};

// A picture of width × height points at a scale (pixels per point), drawn in points with the origin
// at the top left. Every call draws through the current state: translation and transform, clip and
// opacity groups, kept on a stack by save/beginLayer and restore, so a view-tree walker does
//   save(); translate(frame.x, frame.y); if (clips) clip(bounds, radius); beginLayer(alpha) …
//   draw the view, recurse into the subviews … restore(); restore()
// (or the same with CanvasScope objects).
// An opacity group is as large as the clip when it begins: clip first where the view clips, or the
// group covers the whole canvas (correct, but several times slower).
// The canvas starts fully transparent; it is not thread-safe, but separate canvases may be used on
// separate threads. Nothing here changes what it is asked to draw: text is set inside the box it is
// given and never laid out anew.
class Canvas {
 public:
  explicit Canvas(double width = 375, double height = 667, double scale = 2);
  // A canvas the size and scale of the current device's screen.
  static Canvas forScreenForTesting();
  ~Canvas();
  Canvas(Canvas&&) noexcept;
  Canvas& operator=(Canvas&&) noexcept;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  double width() const;
  double height() const;
  double scale() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // Replaces every pixel (clip and groups ignored) with the colour.
  void clear(Color color = Color::clear());

  // --- State stack ---
  void save();
  // Like save(), and everything drawn until the matching restore() is composed first and then laid
  // down with `alpha` (the opacity of a view applies to its subtree as a whole).
  void beginLayer(double alpha);
  // Pops the last save() or beginLayer(); an unmatched restore is ignored.
  void restore();
  // Number of open save()/beginLayer() levels.
  int depth() const;

  void translate(double dx, double dy);
  // Multiplies the current transform by [a b c d tx ty] (x' = a·x + c·y + tx, y' = b·x + d·y + ty).
  void concat(double a, double b, double c, double d, double tx, double ty);
  void rotate(double radians);
  void scaleBy(double sx, double sy);
  // Narrows drawing to the rectangle, with rounded corners when cornerRadius > 0.
  void clip(const ui::Rect& rect, double cornerRadius = 0);
  // Whether anything drawn in `rect` could still show through the current clip (walkers skip
  // subtrees that cannot).
  bool isVisible(const ui::Rect& rect) const;

  // --- Drawing ---
  // A filled rectangle; the colour's alpha blends over what is below.
  void fillRect(const ui::Rect& rect, Color color, double cornerRadius = 0);
  // A border of `width` points drawn inside the rectangle, as a layer draws its border.
  void strokeBorder(const ui::Rect& rect, double width, Color color, double cornerRadius = 0);
  // The blurred shadow a layer of this shape casts; draw it before the layer's own content.
  void drawShadow(const ui::Rect& rect, const Shadow& shadow, double cornerRadius = 0);
  // An image placed by the content mode, with the image's scale deciding its size in points. An
  // empty image (a named image whose file is missing) draws as drawMissingImage with its name.
  void drawImage(const ui::Image& image, const ui::Rect& rect, ContentMode mode = ContentMode::ScaleToFill,
                 double alpha = 1);
  // A resizable image: the corners keep their size, the edges stretch along and the middle
  // stretches both ways (cap insets in points; caps larger than the rectangle shrink to fit).
  void drawImageResizable(const ui::Image& image, const ui::Rect& rect, const ui::EdgeInsets& capInsets,
                          double alpha = 1);
  // The image used as a stencil filled with `tint` (template images tinted by their view).
  void drawImageTinted(const ui::Image& image, const ui::Rect& rect, ContentMode mode, Color tint);
  // A neutral box with the image's name written in it, so a test's picture shows what is missing;
  // nothing at all once setShowsMissingImages(false) (the application: a user sees a blank).
  void drawMissingImage(const ui::Rect& rect, std::string_view name);
  void setShowsMissingImages(bool shows);
  // A text (UTF-8) inside `box`: wrapped to its width, at most style.numberOfLines lines and never
  // more than the box holds, cut by the line-break mode, and clipped to the box.
  void drawText(std::string_view text, const ui::Rect& box, const TextStyle& style);
  // Where a point falls in a text laid out as drawText lays it in `box`: the UTF-16 offset of the
  // character boundary nearest to it (a click's place for the caret).
  size_t textOffsetAt(std::string_view text, const ui::Rect& box, const TextStyle& style, ui::Point point);
  // The texts drawn so far that did not fit their boxes (where any of the box could show), in
  // drawing order, so that a screen picture can tell which texts a person sees cut.
  std::vector<CutText>& cutTexts();
  const std::vector<CutText>& cutTexts() const;
  // Every text drawn from now on, in drawing order, so that a test can hold the lines a person sees
  // against the box the layout made for them (off unless asked: the window draws many frames).
  void setRecordsTexts(bool records);
  const std::vector<DrawnText>& drawnTexts() const;

  // --- Output ---
  // PNG of the picture; empty bytes / false on failure. Close open layers first: what is drawn in
  // an open layer is not yet part of the picture.
  std::string pngData() const;
  bool writePng(const std::string& path) const;
  // The pixel at pixel coordinates, not premultiplied; clear outside the picture.
  Color pixel(int px, int py) const;
  // The pixel under a point (in canvas points, ignoring the current transform).
  Color pixelAtPointForTesting(double x, double y) const;
  // Every pixel as RGBA bytes, row by row, not premultiplied.
  std::vector<uint8_t> rgba() const;
  // The pixels as they are kept, without a copy: premultiplied ARGB in native-endian 32-bit words,
  // rows `stride` bytes apart; valid until the canvas draws again or goes. What shows a picture
  // every frame (the window) takes these: an opaque picture needs no conversion.
  const uint8_t* premultipliedArgb(int& stride) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Opens a level on a canvas (a plain save, or an opacity group when alpha < 1) and restores it when
// it goes out of scope, so a walker's early returns keep the stack balanced.
class CanvasScope {
 public:
  explicit CanvasScope(Canvas& canvas, double alpha = 1) : canvas_(canvas) { canvas_.beginLayer(alpha); }
  ~CanvasScope() { canvas_.restore(); }
  CanvasScope(const CanvasScope&) = delete;
  CanvasScope& operator=(const CanvasScope&) = delete;

 private:
  Canvas& canvas_;
};

}  // namespace render
