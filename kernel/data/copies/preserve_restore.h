// preserve and restore: a copy of the dataset in memory, with its file
// name, file date and changed indicator, kept in a temporary dataset file
// and a small record (named object of kind 16) until restore brings it
// back. Each do-file or program level has its own slot; the runner clears
// the slot when a unit starts, restores what the unit preserved when it
// ends, and then puts the caller's slot back.
#pragma once
#include <cstdint>

constexpr int NOBJ_PRESERVE = 16;

// The fixed part of a preserve record; the file name (S_FN) and its NUL
// follow it.
struct preserve_record {
    int32_t changed;     // the dataset's changed indicator at preserve
    uint8_t clear;       // restore empties the dataset when no data were saved
    uint8_t saved;       // a temporary file holds the data
    char fndate[18];     // S_FNDATE, at most 17 characters
};

struct preserve_state {
    int32_t slot = -1;   // record number of the current level, -1 when none
};
extern preserve_state preserve_st;

// Flags of restore from a caller: any non-zero value skips the parse;
// RESTORE_NOT discards the copy without restoring, RESTORE_KEEP restores
// and keeps the copy. The runner passes RESTORE_PLAIN (restore, discard).
enum : int { RESTORE_PLAIN = 1, RESTORE_NOT = 2, RESTORE_KEEP = 4 };

// The record routines. preserve_header_store makes the record named by the
// temporary-file counter's current value (950 when it cannot be stored);
// preserve_header_restore reads record n into rec and, with keep, puts
// S_FN, S_FNDATE and the title name back as recorded (false when the
// record does not exist); preserve_header_drop frees the slot's record.
int preserve_header_store(const preserve_record &rec);
bool preserve_header_restore(preserve_record *rec, int32_t n, bool keep);
void preserve_header_drop();

// The absolute name of the temporary file of record n (number n + 1,
// wrapping as the counter does) into out (PATH_BUF_SIZE bytes); 0 or 2
// when it does not fit.
int preserve_file_name(char *out, int32_t n);
