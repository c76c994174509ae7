// A page's script dialogs: shown by the program, answered by the person, and answered as dismissed
// where the page is not on show or is being left.
#include "platform/webengine/EnginePage.h"

#include "platform/webengine/EnginePageTell.h"

namespace webengine {

void EnginePage::answerDialog(uint64_t dialog, bool confirmed, const std::string& text) {
  auto it = dialogs_.find(dialog);
  if (it == dialogs_.end()) return;
  const auto type = webkit_script_dialog_get_dialog_type(it->second);
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(it->second, confirmed);
  // A prompt closed with no text set answers the page null.
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && confirmed) webkit_script_dialog_prompt_set_text(it->second, text.c_str());
  webkit_script_dialog_close(it->second);
  webkit_script_dialog_unref(it->second);
  dialogs_.erase(it);
  wake();
}

gboolean EnginePage::onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return FALSE;
  // A page kept aside is not on show: its dialog is answered as dismissed, unshown.
  if (!self->shows(view)) return TRUE;
  // Handled here, unshown, it is answered as dismissed.
  if (self->leaving_) return TRUE;
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  // A leave-page question: answered as if dismissed.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return TRUE;
  const uint64_t id = ++self->nextId_;
  self->dialogs_[id] = webkit_script_dialog_ref(dialog);
  const std::string message = webkit_script_dialog_get_message(dialog);
  const bool confirm = type != WEBKIT_SCRIPT_DIALOG_ALERT;
  std::optional<std::string> prompt;
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    const gchar* text = webkit_script_dialog_prompt_get_default_text(dialog);
    prompt = text ? text : "";
  }
  self->tell([id, message, confirm, prompt](PageListener& l) { l.pageDialog(id, message, confirm, prompt); });
  return TRUE;
}

}  // namespace webengine
