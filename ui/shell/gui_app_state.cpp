#include "ui/shell/gui_app_state.h"

gui_app_state gui_app;
