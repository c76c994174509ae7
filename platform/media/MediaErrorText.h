#pragma once

// What the player tells a person when an item fails: a description and the reason behind it, in
// the person's language, as the phone's media framework words them. Screens show them as they
// stand (an alert's title and message), so none carries a library's words, a code or an address;
// the back end writes those to the log.
namespace media::error_text {

// Descriptions.
inline constexpr const char* kCannotOpen = "无法打开";
inline constexpr const char* kConnectionLost = "网络连接已中断";
inline constexpr const char* kNotCompleted = "操作无法完成";

// Reasons.
inline constexpr const char* kCannotConnect = "无法连接服务器。";
inline constexpr const char* kNotFound = "服务器上没有这个节目。";
inline constexpr const char* kForbidden = "服务器拒绝播放这个节目。";
inline constexpr const char* kTimedOut = "服务器长时间没有响应。";
inline constexpr const char* kNotMedia = "这不是可以播放的音频或视频。";
inline constexpr const char* kUnreadable = "节目的数据无法读取。";
inline constexpr const char* kNothingToPlay = "节目里既没有画面也没有声音。";
inline constexpr const char* kNotSupported = "不支持这种音频或视频格式。";
inline constexpr const char* kOutOfMemory = "内存不足。";
inline constexpr const char* kNoDecoder = "本机缺少播放所需的组件。";
inline constexpr const char* kLiveEnded = "直播已中断：服务器停止了发送。";
inline constexpr const char* kDataEnded = "节目的数据不完整，没能播放到结尾。";
inline constexpr const char* kServerStopped = "服务器停止了响应。";
inline constexpr const char* kUnknown = "发生了未知错误。";
inline constexpr const char* kSessionBusy = "声音设备正被占用，请稍后再试。";

// The sound recorder's description of settings it cannot record.
inline constexpr const char* kCannotRecordFormat = "无法录音：不支持这种录音格式。";

}  // namespace media::error_text
