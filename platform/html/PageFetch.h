#pragma once

#include "platform/ui/WebView.h"

namespace html {

// The program's page side for its web views (ui::WebView::setPageFetch): http and https addresses
// go through the HTTP client's asynchronous path with the request's method, headers and body (a
// page that answers with an error status is still shown, as a browser shows it); file addresses are
// read from disk on the next turn of the loop. Every answer arrives on the main loop; dropping the
// returned handle drops the answer.
ui::WebFetch pageFetch();

}  // namespace html
