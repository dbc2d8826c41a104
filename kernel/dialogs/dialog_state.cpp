#include "kernel/dialogs/dialog_state.h"

dialog_state dlg;
