// The per-prompt programs of open dialogs.
#pragma once

// Runs the ON_DOTPROMPT program of every open dialog (at every prompt).
void dlg_on_dotprompt();
