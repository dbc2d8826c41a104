// infile: reads a text file into an empty dataset. With a variable list the
// data are free format (values separated by blanks, tabs, commas or line
// ends, as many per observation as the list has entries); "infile using"
// reads data described by a dictionary (infile_dict.h).
//
//   infile varlist [_skip[(#)]] [if] [in] using file [, automatic
//          byvariable(#) clear pipe]
//
// The in range counts records of the file. Values that are neither numbers
// nor known value labels are noted and stored as missing; with automatic
// they become new labels of the variable's value-label set.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/label_bytes.h"
#include "kernel/data/textin/free_value.h"

struct syntax_ctx;

// The whole command over a syntax context of the caller.
int infile_free(syntax_ctx *sc);
// Opens the using file and reads it: by variable when byvar > 0.
int infile_free_open(syntax_ctx *sc, std::vector<vlab_set *> *labels, int64_t byvar, bool automatic, bool pipe);

// One reading in progress: the list, its value-label sets and the value
// just read.
struct infile_job {
    syntax_ctx *sc = nullptr;
    text_reader *rd = nullptr;
    free_stream_src src{};
    free_state st{};
    free_value val;
    std::vector<vlab_set *> *labels = nullptr;
    input_read_ctx ictx{};
    bool automatic = false;
};

// The next value of the file (polling for Break first): 0, -1 at the end
// of the file, 1 after Break, 909 when memory for it is refused.
int free_value_read(infile_job *job, int64_t keep);
int free_value_read_stream(infile_job *job, int64_t keep);
// The bytes of a value kept for the variable of a list place (-1: _skip).
int64_t infile_keep_for(int var);
// Stores the value just read into variable var of observation obs;
// position is the list place. 0 or the strL store's code.
int infile_store_value(infile_job *job, int position, int var, int64_t obs);

int infile_read_byobs(infile_job *job);
int infile_read_byvar(infile_job *job, int64_t count);
// Ends observation-by-observation reading: closes the file, notes and
// completes an unfinished record, removes the variables when nothing was
// read, prints the note; returns the Break state.
int infile_note_read(infile_job *job, bool unfinished);
// Ends variable-by-variable reading with the observations filled.
int infile_byvar_finish(infile_job *job, int64_t filled);

// The reading of a large regular file on several threads, when nothing in
// the command needs the serial order (no if, pipe, automatic, byvariable
// or strL variable). -1 when it does not apply (nothing read, the file
// left at its start), else the command's code, the file closed (its reader
// marked so).
int infile_read_chunks(infile_job *job, int fd);
