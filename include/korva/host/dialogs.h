// The kernel's dialogs, as the desktop's windows ask after them.
#pragma once

// A programmed dialog (window dialog) is on screen.
int host_dialog_on_screen();
