// The desktop's entries to the kernel's dialogs.
#include "include/korva/host/dialogs.h"

#include "kernel/winhost/window/wdlg_dialog.h"

int host_dialog_on_screen() { return wdlg_st.on_screen != 0; }
