// The window-host commands the command table dispatches to. Every handler
// takes its fixed argument only and reads the rest of the line from the
// global parse context; it returns a return code. The file defining a
// handler includes this header, so each definition is checked against its
// one declaration here.
#pragma once

// wmenu (and window menu): the user menus' subcommands and
// add_recentfiles; sysmenu: the main window's menus rebuilt without the
// user additions; printgr: prints the active graph. In batch mode each
// prints the batch-mode note and does nothing.
int cmd_wmenu(int);
int cmd_sysmenu(int);
int cmd_printgr(int);
// pwd: prints the current folder; 0, 190 under by, 198 with any argument,
// 9001 when the system cannot tell the folder.
int cmd_pwd(int arg);
// cd [folder] and chdir: changes to the folder; without one, as pwd.
int cmd_cd(int arg);
// The command handlers: shell_flag 1 for shell and xshell (through the
// shell, waiting for the end), 0 for winexec (the program itself, at once);
// sleep; notify.
int cmd_winexec(int shell_flag);
// shell and "!": the rest of the line through the shell ("shell !cmd" drops
// the "!").
int cmd_shell(int arg);
int cmd_sleep(int arg);
int cmd_notify(int arg);
// view and _view.
int cmd_view(int arg);
int cmd_view_topic(int arg);
// window
int cmd_window(int arg);
// oldgprefs: the old graph preferences sheet of the desktop program;
// nothing on the terminal host. 0.
int cmd_oldgprefs(int arg);
// cls: clears the Results window (nothing on a host without one).
int cmd_cls_results(int arg);
// browse (0) and edit (1): the Data Editor.
int cmd_browse_edit(int mode);
// varmanage: the Variables Manager; nothing may follow the word, and a
// host without the window answers 111.
int cmd_varmanage(int arg);
// notes_dlg varname: the notes dialog of the variable; 111 without
// variables or for a name that is none, 198 with more than one word.
int cmd_notes_dlg(int arg);
// subwin (and window manage): the interface's windows from the command
// language.
int cmd_subwin(int arg);
// doedit [[using] file]: a do-file editor on the file (default extension
// .do) or on a new document; 0, 632 for a web address.
int cmd_doedit(int arg);
// projmanager [using] file: the project (default extension .krpr) in the
// do-file editor's project manager, made first when it does not exist; 0,
// 198 when it cannot be made.
int cmd_projmanager(int arg);
// wdctl, wdlg and wdupdate: the programmed dialogs (wdlg_dialog.h).
int cmd_wdctl(int arg);
int cmd_wdlg(int arg);
int cmd_wdupdate(int arg);
