// Running a do-file or some of its lines from the do-file editor. The
// editor has no channel of its own to the kernel: it writes the code to a
// file when it must and types a `do`, `run` or `include` line into the
// keyboard ring, as if the user had typed it in the Command window, so the
// kernel echoes the line and records it in the Review like typed input.
// This file holds what needs no window: which lines run, which file holds
// them and which command line reaches the kernel.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The run modes, the selection facts and the run plans.
#include "include/korva/host/doedit.h"

// The lines a run takes: from the selection's first line to its last (a
// selection that ends exactly at the start of a line below its first does
// not take that line), or with to_end to the last line of the text. False
// when the range is empty.
bool doedit_run_line_range(const doedit_sel_facts &sel, bool to_end, int *first, int *last);

// The command line of a mode for path: the word, a blank and the path as
// one string token that reaches `do` as itself (cmd_quote_text). 0, or 198
// when the path holds a line end, quotes that token cannot hold or a NUL
// byte, or the mode is unknown; out is then empty.
int doedit_run_command(int mode, std::string_view path, std::string &out);

// A fresh name for the editor's run file: the kernel's private temporary
// folder, "KRD", the process number, "_", the next number of the process's
// run counter and ".tmp". Each run that needs a file gets its own, so that
// runs queued while the kernel is busy each run their own lines. 0, or 2.
int doedit_run_file_name(std::string &out);

// Writes the lines (each with its own line end, UTF-8, no byte order mark)
// to path, truncating an old file; when the last line is not empty and ends
// in neither a line feed nor a carriage return, "\r\n" follows it. 0, or
// 603 when the file cannot be opened or written (nothing half-written is
// left behind).
int doedit_write_run_file(const std::string &path, const std::vector<std::string> &lines);

// Hands the command line of mode for path to the kernel: pushes it into the
// keyboard ring followed by one carriage return, without the marker that
// hides a line (a single-key wait gives up on the text's arrival). A full
// ring cuts the line and beeps. 0, or the error of doedit_run_command
// (nothing pushed).
int doedit_submit_run(int mode, const char *path);

// path_empty: never saved; read_only: its file cannot be written or is
// missing. A never-saved document, or a modified one whose file is
// read-only, runs a copy and keeps no path; with autosave a modified
// document is saved first; without it a modified document runs a copy.
doedit_run_plan doedit_plan_run(bool path_empty, bool modified, bool read_only, bool autosave);

// 1 when the file at path is missing or cannot be written (the editor
// counts a file whose attributes cannot be read as read-only).
int doedit_path_read_only(const std::string &path);
