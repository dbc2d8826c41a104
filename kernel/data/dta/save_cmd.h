// Saving the dataset: the save command and the internal entry that
// preserve and snapshots use to write their temporary copies.
//
// A save never destroys the file it replaces before the new one is whole:
// an existing file is replaced by writing a temporary file in the same
// folder and renaming it over the target after a successful close, so a
// failed save (disk full, a text the release cannot hold) leaves the old
// file as it was. A new file that fails midway is removed.
#pragma once
#include <cstdint>

struct dtaio;
struct dta_header;

// Saves to the file named in syntax_global.using_name; release 0 is the
// default (118, or 119 with more than 32,767 variables). 0 or a code.
int save_data_to(int replace, int label, int orphans, int release, int all);

// The stages of a save: open, header, sections, close and the session
// updates; the section order; the data section without and with strL
// variables. K is the number of variables written.
int save_write_file(int replace, int label, int orphans, int release, int all);
int save_write_sections(dtaio *io, dta_header *hdr, int K, int label, int orphans);
int save_write_data(dtaio *io, dta_header *hdr, int K);
int save_write_strls(dtaio *io, dta_header *hdr, int K);

// 0 normally; -2 while preserve, restore and snapshots write or read their
// temporary files (keeps them out of the recent-files list).
extern int32_t save_internal_marker;

// The kernel-wide write-failure flag of the buffered file writers: set when
// one of their writes fails; a dataset save clears it when it starts.
extern uint8_t io_write_failed;

