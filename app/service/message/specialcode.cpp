/*
 * Matches exactly: picture data must equal a sentinel in length and bytes, and 1234567890.5 is no
 * voice sentinel.
 */
#include "service/message/specialcode.h"

bool isImgRecvingCode(const std::string& data) { return data == specialcode::kImgRecvingData; }
bool isImgRecvErrCode(const std::string& data) { return data == specialcode::kImgRecvErrData; }
bool isSoundRecvingCode(double number) { return number == specialcode::kSoundRecvingCode; }
bool isSoundRecvErrCode(double number) { return number == specialcode::kSoundRecvErrCode; }
