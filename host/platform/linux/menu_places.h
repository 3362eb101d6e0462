// Where a popped-up menu shows its entries, as a line for the debug log: the
// menu's window, the part of it the entries scroll in, and each entry, in
// physical pixels of the menu's window. A test reads it to see that no entry
// is cut.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace sorvane {

// "in WxH: view X,Y WxH; entries X,Y WxH ..."; empty
// before the menu is realized.
std::string menu_places(GtkWidget* menu);

}  // namespace sorvane
