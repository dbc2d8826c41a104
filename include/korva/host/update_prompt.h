// The start-up question whether to check for updates now: the desktop puts
// its own dialog in place of the question asked on a terminal.
#pragma once

// The answers of the question.
enum : int {
    HOST_UPDATE_CHECK_NOW = 0,
    HOST_UPDATE_NEXT_LAUNCH = 1,
    HOST_UPDATE_IN_DAYS = 2,
    HOST_UPDATE_DISABLE = 3,
};

// The desktop's question: interval is the days between checks, and
// *always_prompt comes in as the check box's state. It returns 1 when the
// user closed it with OK (*choice one of the answers above and
// *always_prompt the check box as left), 0 when it was closed without OK
// (Escape, the close box: nothing is stored and nothing checked), and -1
// when no window can be shown, the question then being asked as on a
// terminal.
using host_update_prompt_fn = int (*)(int interval, int *choice, int *always_prompt);
// Installs the desktop's question (null: the terminal's again).
void host_update_prompt_install(host_update_prompt_fn ask);
