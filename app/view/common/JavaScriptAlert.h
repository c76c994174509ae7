#pragma once

#include "platform/foundation/HookRegistration.h"
#include "platform/ui/WebView.h"

#include <functional>
#include <string>

// The native panels of every web view of the application for a page's JavaScript alert and
// confirm: "温馨提示" with "好的", and "温馨提示" with "取消" / "确定". A confirm waits, turning the
// main run loop, until the person answers; each panel keeps its own answer, so panels that are up
// at the same time never answer for one another. Installed until `hooks` end.
void installJavaScriptAlert(foundation::HookRegistrations& hooks);
void webViewRunJavaScriptAlertPanel(ui::WebView& webView, const std::string& message);
bool webViewRunJavaScriptConfirmPanel(ui::WebView& webView, const std::string& message);
// The panel of an engine page's alert, confirm or prompt: titled with the page's host ("h 显示"; a
// page of the program's own "此网页显示"), with "禁止再显示" from the page's second dialog in a
// row; the page waits for the answer, without a run loop turned inside the call. A prompt asks as a
// confirm does, with a field for the answer. Return presses 好的 or 确定, and a back leaves the page
// rather than answer its panel.
std::function<void()> webViewShowPageDialog(ui::WebView& webView, const ui::WebView::PageDialog& dialog,
                                            ui::WebView::PageDialogAnswered answer);
