// Loaded by WebKit into every web process the engine starts, ours and the outside pages' alike.
// Whatever a page asks of the engine (a referrer policy on an element or a fetch, a meta tag of its
// own, a redirect, a link's ping), each request's Referer and each ping is judged here, after the
// page's scripts and markup have had their say and before the request leaves the process
// (ReferrerRule.h). Each page started
// here is told to the engine with this process's id (PageProcess.h).
#include "platform/webengine/PageProcess.h"
#include "platform/webengine/ReferrerRule.h"

#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

namespace {

gboolean onSendRequest(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  if (!headers) return FALSE;
  const char* destination = webkit_uri_request_get_uri(request);
  // A ping to another host is not sent at all (true cancels the request).
  const char* pingFrom = soup_message_headers_get_one(headers, "Ping-From");
  if ((pingFrom || soup_message_headers_get_one(headers, "Ping-To")) &&
      !webengine::allowedPing(pingFrom ? pingFrom : "", destination ? destination : ""))
    return TRUE;
  const char* asked = soup_message_headers_get_one(headers, "Referer");
  if (!asked || !destination) return FALSE;
  const std::string allowed = webengine::allowedReferrer(asked, destination);
  if (allowed.empty())
    soup_message_headers_remove(headers, "Referer");
  else if (allowed != asked)
    soup_message_headers_replace(headers, "Referer", allowed.c_str());
  return FALSE;
}

void onPageCreated(WebKitWebExtension* extension, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(onSendRequest), nullptr);
  // Sent before the page asks for anything: the engine knows where a step it moved went before
  // that process can end.
  webkit_web_extension_send_message_to_context(
      extension,
      webkit_user_message_new(webengine::kPageProcessMessage,
                              g_variant_new("(ti)", webkit_web_page_get_id(page), gint32(getpid()))),
      nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
}
