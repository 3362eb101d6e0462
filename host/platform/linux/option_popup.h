// The page's drop-downs (<select>), drawn by the host: every opening gets a
// fresh menu as tall as its entries. WebKit's own pop-up keeps the height it
// had at its first opening, so a list with taller rows (Japanese, Chinese,
// Korean) cuts its last entry in half from the second opening on. Each menu
// is let go once, however it closes, and closes with its page.
#pragma once

#include <webkit2/webkit2.h>

namespace sorvane {

// Draws the view's drop-downs from now on; the handler goes with the view.
void draw_option_menus(WebKitWebView* view);

}  // namespace sorvane
