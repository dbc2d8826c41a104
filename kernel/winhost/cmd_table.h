// The command table of every built-in word, which reaches the handlers of
// every area; the dispatcher in the core reads it once it is installed.
#pragma once

// Gives the dispatcher the command table, the skip-mode words and the
// words matched only in full (cmd_dispatch.h).
void cmd_table_install();
