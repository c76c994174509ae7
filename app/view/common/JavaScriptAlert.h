#pragma once

#include "platform/ui/WebView.h"

#include <string>

// The native panels of every web view of the application for a page's JavaScript alert and
// confirm: "温馨提示" with "好的", and "温馨提示" with "取消" / "确定". A confirm waits, turning the
// main run loop, until the person answers; each panel keeps its own answer, so panels that are up
// at the same time never answer for one another.
void installJavaScriptAlert();
void webViewRunJavaScriptAlertPanel(ui::WebView& webView, const std::string& message);
bool webViewRunJavaScriptConfirmPanel(ui::WebView& webView, const std::string& message);
