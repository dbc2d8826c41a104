// The folder and file commands: mkdir, rmdir, __rmall, copy (also cp) and
// _renamefile. Each reads one or two file names and a few options and calls
// the file layer.
#pragma once

int cmd_mkdir(int arg);
int cmd_rmdir(int arg);
int cmd_rmall(int arg);
int cmd_copy(int arg);
int cmd_renamefile(int arg);
