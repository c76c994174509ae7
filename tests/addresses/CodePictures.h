#pragma once

#include "platform/media/CaptureSession.h"

#include <qrencode.h>

#include <string>

namespace code_pictures {

constexpr int kFrameWidth = 480, kFrameHeight = 640;

// A camera picture with a QR code of the text in its middle, on white.
inline media::CameraFrame qrFrame(const std::string& text, int scale = 6) {
  media::CameraFrame frame;
  frame.width = kFrameWidth;
  frame.height = kFrameHeight;
  frame.luma.assign(static_cast<size_t>(kFrameWidth * kFrameHeight), 255);
  QRcode* qr = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!qr) return frame;
  const int size = qr->width * scale, x0 = (kFrameWidth - size) / 2, y0 = (kFrameHeight - size) / 2;
  for (int y = 0; y < qr->width; ++y)
    for (int x = 0; x < qr->width; ++x)
      if (qr->data[y * qr->width + x] & 1)
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx)
            frame.luma[static_cast<size_t>((y0 + y * scale + dy) * kFrameWidth + x0 + x * scale + dx)] = 0;
  QRcode_free(qr);
  return frame;
}

// A camera picture of an EAN-13 bar code of 13 digits (check digit included), drawn bar by bar.
inline media::CameraFrame ean13Frame(const std::string& digits, int module = 3) {
  static const char* kL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                             "0110001", "0101111", "0111011", "0110111", "0001011"};
  static const char* kG[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                             "0111001", "0000101", "0010001", "0001001", "0010111"};
  static const char* kR[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                             "1001110", "1010000", "1000100", "1001000", "1110100"};
  static const char* kParity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                  "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
  std::string bits = "101";
  const int first = digits[0] - '0';
  for (int i = 1; i <= 6; ++i) bits += (kParity[first][i - 1] == 'L' ? kL : kG)[digits[static_cast<size_t>(i)] - '0'];
  bits += "01010";
  for (int i = 7; i <= 12; ++i) bits += kR[digits[static_cast<size_t>(i)] - '0'];
  bits += "101";
  media::CameraFrame frame;
  frame.width = kFrameWidth;
  frame.height = kFrameHeight;
  frame.luma.assign(static_cast<size_t>(kFrameWidth * kFrameHeight), 255);
  const int width = static_cast<int>(bits.size()) * module;
  const int x0 = (kFrameWidth - width) / 2 + 40, y0 = kFrameHeight / 2 - 60;
  for (size_t b = 0; b < bits.size(); ++b)
    if (bits[b] == '1')
      for (int y = y0; y < y0 + 150; ++y)
        for (int dx = 0; dx < module; ++dx)
          frame.luma[static_cast<size_t>(y * kFrameWidth + x0 + static_cast<int>(b) * module + dx)] = 0;
  return frame;
}

}  // namespace code_pictures
