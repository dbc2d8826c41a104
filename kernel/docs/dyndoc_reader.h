// The command reader of a dynamic document's dd_do blocks: the do-file
// command reader over the document, which joins continued lines, drops
// comments, honours the ";" delimiter and echoes the lines, but does not
// echo a dynamic tag.
#pragma once
#include <cstdint>
#include <string>

struct textfile_reader;

// Reads the next command of the document read through reader into buf
// (size bytes). Its length, or 0 with *end_flag set at the end of the
// document, after a failed read and when the command is too long.
int dyndoc_read_command(char *buf, textfile_reader *reader, int64_t size, int delimit_mode, int *end_flag);
// While to is set, the echo of the commands read is appended to it instead
// of being shown (dofile_echo_show shows it); null shows it again.
void dyndoc_hold_echo(std::string *to);
// The fault of the last read, cleared: 0, 1000 (a command too long) or
// 691 (a failed read); its message has been shown.
int dyndoc_reader_fault();
