// The use command: replaces the dataset in memory by the dataset of a .dta
// file, as a whole (use filename [if] [in] [, options]) or only some of its
// variables (use varlist [if] [in] using filename [, options]); and the
// whole-file loader that restore and snapshots call as well.
#pragma once
#include <cstdint>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/dta/dta_format.h"
#include "kernel/data/dta/dta_stream.h"

// The record of one load, alive until the file is closed.
struct use_job {
    char path[5287] = {};      // the file name with its default extension
    uint8_t clear = 0;         // clear or replace given
    uint8_t label = 1;         // 0 under nolabel
    uint8_t ifin = 0;          // if or in given
    dtaio *io = nullptr;
    dta_header hdr;
    int64_t reclen = 0;        // bytes of one observation record
    // Where the parse of the line starts again (the text after the command
    // word, with "using" in front for the whole-file form).
    const char *line = nullptr;
};

// Whether the current token of the parse context is "using", "if" or "in".
bool use_is_using_syntax();
// Loads the file named by syntax_global's using element into a fresh
// current dataset; 0 or a code (a failure after the header leaves an empty
// dataset, before it the data in memory untouched).
int data_load_dta(int clear, int label, int ifin);

// Opens the file named by the global syntax context's using name (".dta"
// added when it has no extension) and reads its header into the job; on
// failure nothing stays open (job->io is null).
int use_open_file(use_job *job);
int use_load_descriptors(use_job *job);
int use_load_data(use_job *job);
int use_load_data_all(use_job *job);
int use_load_data_ifin(use_job *job);
int use_load_data_strl(use_job *job, const int32_t *strl_vars, int n_strl);
int use_load_data_range(use_job *job, struct dta_strl_reader *reader);
void use_rename_invalid();
void use_old_sort_warning(use_job *job);

// The steps every load shares after the data: change counters, S_FN,
// S_FNDATE, the window title, and the repairs of old releases.
int use_finish(use_job *job);
// Reads one record of the file into memory observation obs (reversed when
// the file's byte order is foreign).
int use_read_record(use_job *job, uint64_t obs);
// Reads count records into observations first, first + 1, ...
int use_read_records(use_job *job, uint64_t first, int64_t count);
// Parses the line again with if compiled and in checked against the file's
// N (the line as kept in the job).
int use_parse_ifin(use_job *job, int varlist_allowed);

// The subset form (use varlist using filename).
int use_subset(use_job *job);
