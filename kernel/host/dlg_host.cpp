// The desktop's entry to the dialog code's window hooks.
#include "include/korva/host/dlg_host.h"

#include "kernel/dialogs/dlg_host.h"

dlg_host_hooks &host_dlg_hooks() { return dlg_host; }
