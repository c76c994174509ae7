/*
 * Hashes bytes with MD5, converts to and from Base64, and runs AES-128 over whole blocks. The hash
 * and Base64 code is self-contained; only the AES path goes through crypto(), which fills a shared
 * table of libcrypto functions on first use. A hash passes through one short-lived Md5 object:
 * update() feeds 64-byte blocks to transform(), then finish() pads the remainder and reads out the
 * state. The two AES entry points differ only in a direction flag, and bad input to them or to the
 * Base64 decoder comes back as an absent value.
 */
#include "platform/foundation/Crypto.h"

#include "platform/foundation/LibraryLoader.h"
#include "platform/foundation/Text.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace foundation {

namespace {

// libcrypto comes with libcurl, which the program loads late (net/CurlLibrary.h); the few cipher
// calls here load it the same way rather than have every start relocate it.
struct CryptoLibrary {
  decltype(&::EVP_aes_128_ecb) aes_128_ecb;
  decltype(&::EVP_CIPHER_CTX_new) CIPHER_CTX_new;
  decltype(&::EVP_CIPHER_CTX_free) CIPHER_CTX_free;
  decltype(&::EVP_CIPHER_CTX_set_padding) CIPHER_CTX_set_padding;
  decltype(&::EVP_CipherInit_ex) CipherInit_ex;
  decltype(&::EVP_CipherUpdate) CipherUpdate;
  decltype(&::EVP_CipherFinal_ex) CipherFinal_ex;
};

// The function-local static binds the table during the first call; C++ makes concurrent first
// callers wait for it, and later calls just return the filled table.
const CryptoLibrary& crypto() {
  static const CryptoLibrary library = [] {
    void* handle = requireLibrary("libcrypto.so.3");
    CryptoLibrary c{};
// The member name is also the symbol name without its "EVP_" prefix, so a new field must be
// spelled exactly as libcrypto spells the function and needs its own bind line below.
#define TVAPP_BIND_EVP(member) requireSymbol(handle, c.member, "EVP_" #member)
    TVAPP_BIND_EVP(aes_128_ecb);
    TVAPP_BIND_EVP(CIPHER_CTX_new);
    TVAPP_BIND_EVP(CIPHER_CTX_free);
    TVAPP_BIND_EVP(CIPHER_CTX_set_padding);
    TVAPP_BIND_EVP(CipherInit_ex);
    TVAPP_BIND_EVP(CipherUpdate);
    TVAPP_BIND_EVP(CipherFinal_ex);
#undef TVAPP_BIND_EVP
    return c;
  }();
  return library;
}

}  // namespace

namespace {

// MD5 (RFC 1321) is computed here rather than through libcrypto: every request is signed with it,
// the launch's first one included, and loading libcrypto for it made that first request wait on
// the loader while libcurl and its libraries were still loading on a worker.
class Md5 {
 public:
  // May be called repeatedly with pieces of any size. Between calls fill_ stays below 64, because
  // a full block is hashed at once; finish() relies on that room for its first padding byte.
  void update(std::string_view bytes) {
    length_ += bytes.size();
    for (unsigned char c : bytes) {
      block_[fill_++] = c;
      if (fill_ == 64) {
        transform();
        fill_ = 0;
      }
    }
  }

  // Padding is the byte 0x80, zeros, then the bit length in the block's last eight bytes. With 55
  // bytes pending, fill_ becomes 56 and everything fits in one block; with 56 it becomes 57, so
  // this block is zero-filled and hashed and the length goes into another. The padding changes the
  // state, so an object gives one digest only.
  std::array<unsigned char, 16> finish() {
    const uint64_t bits = length_ * 8;
    block_[fill_++] = 0x80;
    if (fill_ > 56) {
      std::fill(block_.begin() + fill_, block_.end(), 0);
      transform();
      fill_ = 0;
    }
    std::fill(block_.begin() + fill_, block_.begin() + 56, 0);
    // MD5 stores the length low byte first, and the digest words below are written out in the same
    // order.
    for (int i = 0; i < 8; ++i) block_[56 + i] = static_cast<unsigned char>(bits >> (8 * i));
    transform();
    std::array<unsigned char, 16> digest{};
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<unsigned char>(state_[i / 4] >> (8 * (i % 4)));
    return digest;
  }

 private:
  // Needs n from 1 to 31, since shifting a 32-bit value by 32 is undefined; the shift table stays
  // within 4 to 23.
  static uint32_t rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

  void transform() {
    static constexpr uint32_t kSine[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    // Assembling the words byte by byte gives little-endian values whatever the host's byte order.
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
      m[i] = uint32_t(block_[i * 4]) | uint32_t(block_[i * 4 + 1]) << 8 | uint32_t(block_[i * 4 + 2]) << 16 |
             uint32_t(block_[i * 4 + 3]) << 24;
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // Four rounds of 16 steps, each with its own mixing function f and its own order g of reading
    // the message words: round two starts at word 1 (81 % 16), round three at word 5 (101 % 16),
    // round four at word 0 (336 % 16).
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      if (i < 16) {
        f = (b & c) | (~b & d);
        g = i;
      } else if (i < 32) {
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
      }
      // The old d has to be saved before the registers shift along, because it becomes the next a.
      const uint32_t next = d;
      d = c;
      c = b;
      b = b + rotate(a + f + kSine[i] + m[g], kShift[i]);
      a = next;
    }
    // Adding to the previous state, rather than replacing it, chains each block to the ones before
    // it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
  }

  std::array<uint32_t, 4> state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::array<unsigned char, 64> block_{};
  size_t fill_ = 0;
  uint64_t length_ = 0;
};

}  // namespace

std::string md5Hex(std::string_view bytes) {
  Md5 md5;
  md5.update(bytes);
  const auto digest = md5.finish();
  return toHex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Gives -1 for anything outside the alphabet, "=" included, so the decoder must deal with padding
// before it calls this.
int symbolValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups of four: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The uint8_t casts keep bytes from 0x80 up from sign-extending over their neighbours. "Man"
    // becomes 0x4D616E, which splits into 19, 22, 5, 46: "TWFu".
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes left over are placed at the top of the 24 bits with zeros below: "M" gives 19
  // and 16, so "TQ==".
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  // Empty text passes and decodes to an empty string, which is distinct from the absent result.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=') {
        // Padding only in the last group's last two places.
        if (i + 4 != text.size() || k < 2) return std::nullopt;
        ++padding;
        v[k] = 0;
        continue;
      }
      // A symbol after "=" within the group is refused, as in "AB=C".
      if (padding) return std::nullopt;
      v[k] = symbolValue(c);
      if (v[k] < 0) return std::nullopt;
    }
    // Padding places count as zero bits, and each one drops an output byte: "TQ==" gives 0x4D0000
    // with two paddings, so only "M" is written.
    uint32_t bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out += static_cast<char>(bits >> 16);
    if (padding < 2) out += static_cast<char>((bits >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(bits & 0xFF);
  }
  return out;
}

namespace {
// Serves as both the block size and the key length, which are equal in AES-128.
constexpr size_t kAesBlock = 16;

std::optional<std::string> aes128Ecb(std::string_view bytes, std::string_view key, bool encrypt) {
  if (key.size() != kAesBlock || bytes.size() % kAesBlock != 0) return std::nullopt;
  const CryptoLibrary& evp = crypto();
  // The context is released through the loaded free function on every return below.
  std::unique_ptr<EVP_CIPHER_CTX, decltype(evp.CIPHER_CTX_free)> ctx(evp.CIPHER_CTX_new(), evp.CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  // The null IV is right for ECB, which uses none.
  if (evp.CipherInit_ex(ctx.get(), evp.aes_128_ecb(), nullptr, keyBytes, nullptr, encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // The callers frame their own blocks (zero bytes); the cipher must neither add nor strip any.
  evp.CIPHER_CTX_set_padding(ctx.get(), 0);
  // OpenSSL asks for up to a block of room beyond the input; the resize at the end trims what was
  // not written.
  std::string out(bytes.size() + kAesBlock, '\0');
  int written = 0, finalWritten = 0;
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  if (evp.CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(bytes.data()),
                       static_cast<int>(bytes.size())) != 1)
    return std::nullopt;
  if (evp.CipherFinal_ex(ctx.get(), outBytes + written, &finalWritten) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(written + finalWritten));
  return out;
}
}  // namespace

std::optional<std::string> aes128EcbEncrypt(std::string_view bytes, std::string_view key) {
  return aes128Ecb(bytes, key, true);
}

std::optional<std::string> aes128EcbDecrypt(std::string_view bytes, std::string_view key) {
  return aes128Ecb(bytes, key, false);
}

}  // namespace foundation
