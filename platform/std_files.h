// What the program makes sure of before anything of it or of its libraries
// runs, so that its environment cannot turn its own files against it:
//
// - The standard descriptors 0, 1 and 2 are open. A program started with
//   one of them closed (`korva <&-`, `>&-`, `2>&-`) would otherwise get that
//   number for the next thing it opens: a pipe of its own read as its
//   commands, a data file that its output and messages are written into.
//   A closed one is opened on /dev/null: a closed input reads as the end of
//   input, closed output goes nowhere.
// - SIGXFSZ is ignored. A write past the file-size limit (`ulimit -f`) would
//   otherwise end the process at once, whatever the writer was doing; with
//   the signal ignored the write fails with EFBIG and the writer reports it
//   as it reports a full disk, keeping the file it was to replace.
//
// Both hold in the program started again by the thread-wait entry (see
// thread_wait.h) and in every program it starts, which inherit them. An
// executable names std_files_preinit in its .preinit_array, which the
// dynamic loader runs before the initialisers of every shared library:
//
//   STD_FILES_AT_LOAD();   // at namespace scope in the file holding main()
#pragma once

// The .preinit_array entry (its arguments unused). Only system calls: the C
// library is not yet initialised.
void std_files_preinit(int argc, char **argv, char **envp);

#define STD_FILES_AT_LOAD()                                                                           \
    __attribute__((section(".preinit_array"), used)) static void (*const std_files_entry)(int, char **, \
                                                                                          char **) =    \
        std_files_preinit
