// Processes: starting another program, the running program's own file,
// and counting the processes that run a given program file (through
// /proc/<pid>/exe, compared by file identity, so a file renamed or
// replaced since a process started is no longer the one it runs).
#pragma once
#include <string>
#include <vector>

// Starts argv[0] with the arguments and this process's environment and
// standard files; does not wait. 0, or the errno of the failure.
int plat_spawn(const std::vector<std::string> &argv);
// As plat_spawn, and the child's process id in *pid, for plat_child_poll.
int plat_spawn_child(const std::vector<std::string> &argv, int *pid);
// Whether the child has ended: 1 when it has (it is reaped; its exit status,
// or 128 + the signal that ended it, in *status), 0 while it runs, -1 when
// pid is no child of this process.
int plat_child_poll(int pid, int *status);
// Ends a child at once (SIGKILL) and reaps it.
void plat_child_kill(int pid);
// Runs argv[0] with the arguments, standard input from /dev/null and this
// process's environment less the variables named in drop, and waits for
// it; what it writes on standard output and standard error goes to *output
// (its first keep bytes). Its exit status, 128 + the signal that ended it,
// or -1 when it could not be started or waited for.
int plat_run_output(const std::vector<std::string> &argv, const std::vector<std::string> &drop,
                    std::string *output, size_t keep);
// The first executable file of that name in the folders of PATH, in out;
// false when there is none. A name holding "/" is taken as it is.
bool plat_find_program(const std::string &name, std::string &out);
// The running program's file (the target of /proc/self/exe); 0 or 1.
int plat_self_exe(std::string &out);
// True when both paths name one existing file (device and inode).
bool plat_same_file(const std::string &a, const std::string &b);
// The number of processes whose program file is the file at path (0 when
// it does not exist or no process can be read).
int plat_count_running(const std::string &path);
// True when no running process can have written a file last changed at
// changed (seconds since the epoch) as process pid: none has that id, or
// the one that has it started after that time (the id was given again).
// A process of another user counts as running.
bool plat_pid_gone_since(long pid, long long changed);
// Whether process pid has the file of that device and inode open (one of
// the descriptors in /proc/PID/fd leads to it): 1 when it has, 0 when it
// has not (or there is no such process), -1 when its descriptors cannot be
// read (a process of another user).
int plat_pid_holds_file(long pid, unsigned long long dev, unsigned long long ino);
