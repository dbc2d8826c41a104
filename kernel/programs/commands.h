// The program commands the command table dispatches to. Every handler
// takes its fixed argument only and reads the rest of the line from the
// global parse context; it returns a return code. The file defining a
// handler includes this header, so each definition is checked against its
// one declaration here.
#pragma once

// sysdir
int cmd_sysdir(int);
// program and plugin.
int cmd_program(int arg);
int cmd_plugin(int arg);
// which, unabcmd, and type (also cat).
int cmd_which(int arg);
int cmd_unabcmd(int arg);
int cmd_type(int arg);
// The handler of the command word "error" (the dispatcher's argument is
// not used). 197 when the expression does not parse.
int cmd_error(int arg);

// ---- log/ ----
// log (0) and cmdlog (1).
int log_cmd(int cmdlog_flag);

// ---- cls/ ----
// class and _cls.
int cmd_class(int arg);
int cmd_cls(int arg);

// ---- file/ ----
// The folder and file commands: mkdir, rmdir, __rmall, copy (also cp) and
// _renamefile.
int cmd_mkdir(int arg);
int cmd_rmdir(int arg);
int cmd_rmall(int arg);
int cmd_copy(int arg);
int cmd_renamefile(int arg);
// file
int cmd_file(int arg);
// checksum filename [, save replace saving(filename[, replace])]
int cmd_checksum(int arg);
// hexdump
int cmd_hexdump(int arg);

// ---- net/ ----
// ado, net and news.
int cmd_ado(int);
int cmd_net(int);
int cmd_news(int);

// ---- update/ ----
// update [subcommand] [, options]: the wrapper (the more pause off, the
// temporary files of the command removed, the KMCL header at the end).
int cmd_update(int arg);

// ---- zip/ ----
// _zipfile and _unzipfile.
int cmd_zipfile(int arg);
int cmd_unzipfile(int arg);
