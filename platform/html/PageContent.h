#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace html {

// One block of a page as the web view lays it out: a paragraph of text, a heading (drawn bold) or a
// picture.
struct PageBlock {
  enum class Kind { Paragraph, Heading, Image };
  Kind kind = Kind::Paragraph;
  // The visible text, white space collapsed; a picture's alternative text.
  std::string text;
  // A picture's address as the page writes it (relative addresses are resolved by the caller).
  std::string source;
  // A picture's size in points when the page gives it (width and height attributes, else its
  // style's width and height in px); 0 otherwise.
  double width = 0, height = 0;
  // A picture's id attribute, by which the page's script names it.
  std::string id;
  // The block is a video shown as its poster, not one of the page's <img> pictures.
  bool isVideo = false;

  bool operator==(const PageBlock&) const = default;
};

// A link of the page: its text and its address as written.
struct PageLink {
  std::string text;
  std::string href;

  bool operator==(const PageLink&) const = default;
};

// What a page shows, read without running it: the title, the visible blocks in document order and
// the links. Scripts, styles and the head never show.
struct PageContent {
  std::string title;
  std::vector<PageBlock> blocks;
  std::vector<PageLink> links;

  // The visible text: the text of every paragraph and heading, one per line (a browser's
  // document.body.innerText, roughly).
  std::string text() const;
};

// Reads a page with the forgiving HTML parser: block elements (p, div, li, headings, table rows …)
// and <br> end a paragraph, h1–h6 become headings, every <img> becomes a picture block of its own,
// and a <video> shows as its poster picture.
// An empty or unreadable page gives empty content.
PageContent readPage(std::string_view html);

// The address a page's reference points at, resolved against the page's address: absolute
// addresses stay, "//host/p" takes the page's scheme, "/p" the page's origin, other paths the page's
// folder. Without a usable base the reference comes back unchanged.
std::string resolveAddress(const std::string& base, const std::string& reference);

}  // namespace html
