// ICU's data package stands here empty. The program uses ICU only for character properties and,
// through libxml2, for UTF-8, both built into ICU's common library; the full package (30 MB: every
// converter, locale and collation) was two thirds of the program. A lookup that would need the
// data (a converter other than the built-in Unicode ones, say) fails as a missing resource, which
// its caller already handles as an unknown encoding.
#include <unicode/udata.h>
#include <unicode/utypes.h>

#include <cstdint>

namespace {

// The layout of a common-data package: its header, then its table of contents.
struct EmptyPackage {
  uint16_t headerSize;
  uint8_t magic1;
  uint8_t magic2;
  UDataInfo info;
  char padding[8];
  uint32_t entries;
  uint32_t table[2];
};

}  // namespace

// Hidden: the system's ICU, which the web engine loads, looks its package up by this same name, and
// must find its own full one, not this.
#define TVAPP_PROGRAM_ONLY __attribute__((visibility("hidden")))

extern "C" TVAPP_PROGRAM_ONLY const EmptyPackage U_ICUDATA_ENTRY_POINT = {
    32,
    0xda,
    0x27,
    {sizeof(UDataInfo),
     0,
     U_IS_BIG_ENDIAN,
     U_CHARSET_FAMILY,
     U_SIZEOF_UCHAR,
     0,
     {0x43, 0x6d, 0x6e, 0x44},  // "CmnD", a package of common data
     {1, 0, 0, 0},
     {0, 0, 0, 0}},
    {},
    0,
    {}};
