// Brace blocks: the run of command lines between an open brace and its
// matching close brace. The block commands (if, while, foreach, forvalues)
// run their bodies with these runners, and a line that begins with "{" is
// a block of its own. Lines come from cmd_next_line and run through
// cmd_execute_line, so a block inside a program or a do-file takes its
// lines from there and a block typed at the prompt takes further typed
// lines.
//
// After a failing line, or after Break, the rest of the block is still read
// (so that the matching close brace is found and nested blocks stay
// balanced) but passed over with the execution switch off.
#pragma once

// Blocks that may be open one inside the other. One more, or one opened
// when the stack has too little room left, is refused with a message and
// 1000; its lines are read up to its close brace and none of them runs.
constexpr int BLOCK_NESTING_MAX = 1000;

// Current rules (version 8 and later): the open brace has just been read as
// the current token; nothing may follow it on its line, and the close
// brace stands alone on its line. Runs the block from the next line.
// 0 when every line succeeded, the failing line's code (1 for Break), 198
// for text after a brace or a missing close brace, and 0 with the exit
// request set when a line ended input.
int block_run_braced();

// Older rules: the current command line holds the open brace; the block
// starts with the text that follows the brace on that line and ends at
// the first close brace outside double quotes. Results as above.
int block_run_braced_old();

// Dispatcher handler of a line that begins with "{": the runner of the
// rules of the version in force.
int cmd_brace_block(int arg);

// Prints "program error:  code follows on the same line as <which> brace"
// in the error style; which is "open" or "close". Returns 198.
int block_brace_error(const char *which);
