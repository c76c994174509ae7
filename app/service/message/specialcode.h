#pragma once

#include <string>

// The four content sentinels that stand in for a chat medium while it is fetched or after its
// fetch failed: two 8-byte data blocks for pictures, two numbers for voice lengths. Any other data
// block (another length or other bytes) and any other number is real content.
namespace specialcode {

// The little-endian 64-bit values 0xFF000000FFAA0000 and 0xFF110000FFBB0000.
inline const std::string kImgRecvingData("\x00\x00\xAA\xFF\x00\x00\x00\xFF", 8);
inline const std::string kImgRecvErrData("\x00\x00\xBB\xFF\x00\x00\x11\xFF", 8);
inline constexpr double kSoundRecvingCode = 1234567890;
inline constexpr double kSoundRecvErrCode = 1234567891;

}  // namespace specialcode

bool isImgRecvingCode(const std::string& data);
bool isImgRecvErrCode(const std::string& data);
// Numbers compare by value: an integer and a floating-point number of the same value both match.
bool isSoundRecvingCode(double number);
bool isSoundRecvErrCode(double number);
