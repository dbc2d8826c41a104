// The dynamic-document processor's reader of the next command of a
// document being run.
#pragma once
#include <cstdint>

struct textfile_reader;

// Reads the next command of the document read through reader into buf
// (size bytes). Its length, or 0 with *end_flag set at the end.
int dofile_gui_run(char *buf, textfile_reader *reader, int64_t size, int delimit_mode, int *end_flag);
