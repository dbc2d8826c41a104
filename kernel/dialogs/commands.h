// The dialog commands the command table dispatches to.
#pragma once

// _ondot_block (on 1) and _ondot_unblock (on 0): the dialogs' programs at
// the dot prompt are held back or run again.
int cmd_ondot_block(int on);
