// The web view's drawer: the engine's picture of the page, or (without the engine) the page the page
// side has read, as blocks laid out at the view's width.
#include "platform/render/TextEditing.h"
#include "platform/render/ViewDrawers.h"
#include "platform/ui/WebView.h"

#include <algorithm>

namespace render {

namespace {

constexpr Color kPageBackground = Color::white();
constexpr Color kTextColor = Color::rgb8(51, 51, 51);
constexpr Color kHeadingColor = Color::rgb8(34, 34, 34);
constexpr Color kPictureBox = Color::rgb8(238, 238, 238);
constexpr Color kPictureBorder = Color::rgb8(204, 204, 204);
constexpr Color kPictureText = Color::rgb8(153, 153, 153);
constexpr double kTextSize = 16;
constexpr double kHeadingSize = 20;

void drawWebView(const ui::WebView& view, DrawContext& context) {
  if (view.usesEngine()) {
    const ui::Rect b = view.bounds();
    Canvas& canvas = context.canvas;
    CanvasScope scope(canvas);
    canvas.clip(b);
    canvas.fillRect(b, kPageBackground);
    // The engine draws the part in sight at the screen's scale; the picture's size is in points.
    if (const auto& frame = view.engineFrame(); frame && !frame->isEmpty())
      canvas.drawImage(*frame, ui::Rect(b.x(), b.y(), frame->size().width, frame->size().height),
                       ContentMode::ScaleToFill);
    // The page's caret blinks with the window's carets; every other picture shows it steady.
    if (const auto& hidden = view.caretHidden();
        hidden && !hidden->isEmpty() && showsTextEditing() && !caretShown() && view.isFirstResponder()) {
      const ui::Rect at = view.caretHiddenAt();
      canvas.drawImage(*hidden, ui::Rect(b.x() + at.x(), b.y() + at.y(), at.width(), at.height()),
                       ContentMode::ScaleToFill);
    }
    return;
  }
  const auto& boxes = view.pageBoxes();
  if (boxes.empty()) return;
  Canvas& canvas = context.canvas;
  const ui::Rect b = view.bounds();
  CanvasScope scope(canvas);
  canvas.clip(b);
  // A page is white where it draws nothing, whatever the view's own colour.
  canvas.fillRect(b, kPageBackground);
  const ui::Point offset = view.pageOffset();
  for (const ui::WebPageBox& box : boxes) {
    ui::Rect r(box.frame.x() - offset.x + b.x(), box.frame.y() - offset.y + b.y(), box.frame.width(),
               box.frame.height());
    // The drawn text may run a little taller than the layout measured it; the room below keeps its
    // last line whole.
    ui::Rect reach(r.x(), r.y(), r.width(), r.height() + kHeadingSize);
    if (!canvas.isVisible(reach)) continue;
    switch (box.block.kind) {
      case html::PageBlock::Kind::Paragraph:
      case html::PageBlock::Kind::Heading: {
        const bool heading = box.block.kind == html::PageBlock::Kind::Heading;
        TextStyle style;
        style.font = Font::system(heading ? kHeadingSize : kTextSize, heading);
        style.color = heading ? kHeadingColor : kTextColor;
        style.numberOfLines = 0;
        style.lineBreakMode = LineBreakMode::WordWrap;
        style.verticalAlignment = VerticalAlignment::Top;
        canvas.drawText(box.block.text, ui::Rect(r.x(), r.y(), r.width(), r.height() + style.font.size / 2), style);
        break;
      }
      case html::PageBlock::Kind::Image:
        if (box.block.isVideo) {
          // A video: black, its poster over it, and the play mark.
          canvas.fillRect(r, Color::black());
          if (box.image && !box.image->isEmpty()) canvas.drawImage(*box.image, r, ContentMode::ScaleAspectFit);
          TextStyle style;
          style.font = Font::system(40);
          style.color = Color::white();
          style.alignment = TextAlignment::Center;
          canvas.drawText("▶", ui::Rect(r.x(), r.midY() - 26, r.width(), 52), style);
        } else if (box.image && !box.image->isEmpty()) {
          canvas.drawImage(*box.image, r, ContentMode::ScaleAspectFit);
        } else {
          // A picture that has not come (or cannot): a box with its alternative text.
          canvas.fillRect(r, kPictureBox);
          canvas.strokeBorder(r, 0.5, kPictureBorder);
          if (!box.block.text.empty()) {
            TextStyle style;
            style.font = Font::system(13);
            style.color = kPictureText;
            style.alignment = TextAlignment::Center;
            style.numberOfLines = 2;
            canvas.drawText(box.block.text, r.insetBy(6, 6), style);
          }
        }
        break;
    }
  }
}

}  // namespace

void addWebViewDrawer(ViewDrawers& drawers) { drawers.add<ui::WebView>(drawWebView); }

}  // namespace render
