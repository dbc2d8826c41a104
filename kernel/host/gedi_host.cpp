// The desktop's entry to the graph editor's window hooks.
#include "include/korva/host/gedi_host.h"

#include "kernel/graphics/gedi/gedi.h"

gedi_window_host &host_gedi_hooks() { return gedi_host; }
