#pragma once

// The names of the application's own notifications, each spelt once. Whoever posts or observes one
// takes its name from here: a name spelt again elsewhere can drift, and a notification under a
// misspelt name reaches nobody without any error.
namespace notifications {

// Start-up and the main screen.
// The menu tree is in the application delegate: the main screen builds its side-menu shell.
inline constexpr const char* kConfigMenuNotification = "configMenuNotification";
// The start-up view has gone: the news lists check for a newer channel list.
inline constexpr const char* kShowRssMenuNotification = "showRssMenuNotification";
// A "shake" jump returned to the root screen; object: the preset game channel.
inline constexpr const char* kGameCenterNotification = "gameCenterNotification";

// News.
// The news title was tapped: every channel list scrolls to its top.
inline constexpr const char* kTouchNewsTitleNotification = "touchNewsTitleNotification";
// The subscription editor closed after a saved change: the news home fetches its tabs again.
inline constexpr const char* kUpdateRssMenuNotification = "updateRssMenuNotification";

// Prizes.
// A won item was claimed: every prize list reloads its first page.
inline constexpr const char* kPrizeReceiveNotification = "prizeReceiveNotification";

// Application life cycle.
inline constexpr const char* kAppBackgroundNotification = "appBackgroundNotification";
inline constexpr const char* kWillEnterForegroundNotification = "kWillEnterForegroundImageOrLive";
inline constexpr const char* kAddCycNoticeNotification = "addCycNoticeNotification";
// A shake ended on a window of the application's window class.
inline constexpr const char* kShakeEndNotification = "shakeEndNotification";

// Session.
inline constexpr const char* kUserInfoChangeNotification = "userInfoChangeNotification";
// The session was ended by a login elsewhere.
inline constexpr const char* kPushedOffNotification = "pushedOffNotification";

// Device state.
// Object: the network state as a number (-1 unknown, 0 none, 1 mobile data, 2 Wi-Fi).
inline constexpr const char* kNetStatusChangeNotification = "netStatusChangeNotification";
// A location fix was reverse-geocoded to a locality.
inline constexpr const char* kRefreshCityNotification = "REFRESH_CITY";

// Sharing results; object: the platform name.
inline constexpr const char* kShareStatusSuccess = "shareStatusSuccess";
inline constexpr const char* kShareStatusError = "shareStatusError";
inline constexpr const char* kShareStatusCancel = "shareStatusCancel";

}  // namespace notifications
