// The dialog commands the command table dispatches to.
#pragma once

// _ondot_block (on 1) and _ondot_unblock (on 0): the dialogs' programs at
// the dot prompt are held back or run again.
int cmd_ondot_block(int on);

// _dialog create|run|show|discard: loads, shows and closes dialogs.
int cmd_dialog(int);

// about_dlg, do_dlg, labeldefine_dlg, log_dlg, save_dlg, search_dlg and
// use_dlg (nothing may follow): the interface dialog of the command word.
int cmd_dlg_builtin_launch(int arg);
