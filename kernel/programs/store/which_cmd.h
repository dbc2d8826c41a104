// which, unabcmd and type: what a command word stands for and where it
// comes from (the full name of a built-in comes from builtin_unabbrev,
// kernel/interp/core/builtin_by_lookup.h), and text, KMCL and help files shown
// in the Results window.
#pragma once

// The two halves of which; name as typed (without ".ado" for commands).
int which_command(const char *name, bool all, bool usesysdir);
int which_file(const char *name, bool all, bool usesysdir);

// A path, with usesysdir one inside the installation folder as "KORVA/...".
void which_show_path(const char *path, bool usesysdir);

// Shows a file as plain text, or only its version lines ("*!" lines for
// kind 0, "{* *!" lines for kind 1, help files) when all is off; with
// showtabs a tab shows as "<T>"; lines > 0 stops after that many lines.
// 0, 1 on Break, or the file layer's code.
int type_plain(const char *path, bool all, bool showtabs, int kind, int lines);
// A file rendered as KMCL; the Break flag, or the file layer's code.
int type_kmcl(const char *path);
// The version texts a plug-in file carries after "pluginversionnumber*!".
int plugin_version_text(const char *path);
