// Postfiles: dataset files that programs fill one observation at a time
// without touching the data in memory. postfile creates the file (its
// variables, no observations) and a handle, a named object of kind 18
// named by the postname whose attribute word is the number of variables;
// post evaluates one expression per variable into the handle's buffer; a
// full buffer is appended to the file, whose observation count is then
// rewritten in place; postclose writes what is left and drops the handle.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/files/path_rules.h"

constexpr int NOBJ_POSTFILE = 18;
constexpr int POSTFILE_NAME_SLOT = 129;
constexpr int32_t POSTFILE_BLOCK_MAX = 32000;

// The fixed part of a handle. The payload continues with the field offset
// of each variable (u32), their storage types (u16), their names
// (POSTFILE_NAME_SLOT bytes each) and the buffer of F records of W bytes.
struct postfile_handle {
    int32_t n;            // variables
    int32_t F;            // blocking factor: observations buffered before a write
    int32_t W;            // record width
    int32_t unused;
    int64_t buffered;     // observations buffered since the last write
    char path[PATH_BUF_SIZE];   // the file, absolute, with its extension
};

// Where the parts of a handle's payload begin.
uint32_t *postfile_offsets(postfile_handle *h);
storage_type *postfile_types(postfile_handle *h);
char *postfile_name(postfile_handle *h, int i);
uint8_t *postfile_record(postfile_handle *h, int64_t b);
uint64_t postfile_payload_size(int n, int F, int W);

// Writes the buffers of all postfiles and drops them, errors ignored
// (postutil clear, session reset and exit).
void postfile_close_all();

// ---- the file side (postfile_file.cpp) ---------------------------------------
// Creates the file of a new handle: a complete dataset with the handle's
// variables and no observations, release 118 (119 above 32,767
// variables). replace: an existing file is overwritten. typed is the name
// as typed (with its extension), which the open messages show; it names
// the same file as the handle's path while the folder has not changed.
// 0 or a code.
int postfile_create(postfile_handle *h, int replace, const char *typed);
// Appends the buffered records to the file and rewrites its observation
// count; nothing when none are buffered. A failed write leaves the file as
// it was before the block. 0, 1 for Break (the block is written) or a code.
int postfile_write_buffer(postfile_handle *h);
// Stores the number x into a field of type t, converted by the postfile
// rules; field has the type's width.
void postfile_store_number(uint8_t *field, storage_type t, double x);
// Stores a text into a str# field of width w: cut at w, else NUL-ended.
void postfile_store_text(uint8_t *field, int w, const char *text, size_t len);
