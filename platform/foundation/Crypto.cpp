#include "platform/foundation/Crypto.h"

#include "platform/foundation/LibraryLoader.h"
#include "platform/foundation/Text.h"

#include <openssl/evp.h>

#include <memory>

namespace foundation {

namespace {

// libcrypto comes with libcurl, which the program loads late (net/CurlLibrary.h); the few digest
// and cipher calls here load it the same way rather than have every start relocate it.
struct CryptoLibrary {
  decltype(&::EVP_Digest) Digest;
  decltype(&::EVP_md5) md5;
  decltype(&::EVP_aes_128_ecb) aes_128_ecb;
  decltype(&::EVP_CIPHER_CTX_new) CIPHER_CTX_new;
  decltype(&::EVP_CIPHER_CTX_free) CIPHER_CTX_free;
  decltype(&::EVP_CIPHER_CTX_set_padding) CIPHER_CTX_set_padding;
  decltype(&::EVP_CipherInit_ex) CipherInit_ex;
  decltype(&::EVP_CipherUpdate) CipherUpdate;
  decltype(&::EVP_CipherFinal_ex) CipherFinal_ex;
};

const CryptoLibrary& crypto() {
  static const CryptoLibrary library = [] {
    void* handle = requireLibrary("libcrypto.so.3");
    CryptoLibrary c{};
#define TVAPP_BIND_EVP(member) requireSymbol(handle, c.member, "EVP_" #member)
    TVAPP_BIND_EVP(Digest);
    TVAPP_BIND_EVP(md5);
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

std::string md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  crypto().Digest(bytes.data(), bytes.size(), digest, &length, crypto().md5(), nullptr);
  return toHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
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
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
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
      if (padding) return std::nullopt;
      v[k] = symbolValue(c);
      if (v[k] < 0) return std::nullopt;
    }
    uint32_t bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out += static_cast<char>(bits >> 16);
    if (padding < 2) out += static_cast<char>((bits >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(bits & 0xFF);
  }
  return out;
}

namespace {
constexpr size_t kAesBlock = 16;

std::optional<std::string> aes128Ecb(std::string_view bytes, std::string_view key, bool encrypt) {
  if (key.size() != kAesBlock || bytes.size() % kAesBlock != 0) return std::nullopt;
  const CryptoLibrary& evp = crypto();
  std::unique_ptr<EVP_CIPHER_CTX, decltype(evp.CIPHER_CTX_free)> ctx(evp.CIPHER_CTX_new(), evp.CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  if (evp.CipherInit_ex(ctx.get(), evp.aes_128_ecb(), nullptr, keyBytes, nullptr, encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // The callers frame their own blocks (zero bytes); the cipher must neither add nor strip any.
  evp.CIPHER_CTX_set_padding(ctx.get(), 0);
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
