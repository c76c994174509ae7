#include "platform/foundation/Logger.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The start of a PNG file up to its header chunk: enough for the size to be read, as a small file
// that would decode to a huge picture begins.
std::string pngHeader(uint32_t width, uint32_t height) {
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png += be32(13) + "IHDR" + be32(width) + be32(height);
  png += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  png += be32(0);                                 // the checksum is not what is tested here
  return png;
}

}  // namespace

// A picture whose header claims more pixels than any picture the application shows is refused
// before decoding, with a log line; pictures of ordinary sizes still open.
TEST(PictureLimit, OversizedPicturesAreRefusedFromTheirHeader) {
  struct Case {
    uint32_t width, height;
    bool opens;
  };
  for (auto c : {Case{8192, 8192, false}, Case{100000, 300, false}, Case{6000, 4000, true}, Case{4032, 3024, true},
                 Case{5000, 5000, false}}) {
    foundation::log::ScopedCapture log;
    auto image = ui::Image::withData(pngHeader(c.width, c.height));
    EXPECT_EQ(image != nullptr, c.opens) << c.width << "×" << c.height;
    EXPECT_EQ(log.contains("is refused"), !c.opens) << c.width << "×" << c.height;
  }
  auto small = ui::Image::withData(ui::Image::filled(4, 3, 0x336699ff)->pngData());
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->rgba().size(), 4u * 3u * 4u);
}
