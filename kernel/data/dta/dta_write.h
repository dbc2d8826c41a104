// The dataset file writer: releases 115 (untagged) and 116 to 119 (tagged).
// The caller fills a dta_header, opens a dtaio stream for writing and calls
// the section writers in file order: header (and map), types, names, sort
// list, formats, value-label names, variable labels, characteristics, the
// data between dta_write_data_open and "</data>" (written by the caller),
// the strL section, the value labels and dta_write_close, which rewrites
// the map with the final positions.
//
// Every routine returns 0 or a return code after printing its message;
// nothing is written after the first failure. Numbers are written in the
// machine's byte order, which is least significant byte first.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/dta/dta_format.h"
#include "kernel/data/dta/dta_stream.h"

struct Dsaigso;

// Writes n bytes with the stream's own messages silenced; a short write
// prints "I/O error writing .dta file" with its paragraph and gives 693.
int dta_put_bytes(dtaio *io, const void *buf, int64_t n);

// 0 for 115 to 119, else the "cannot write .dta format" message and 198.
int dta_check_write_release(int release);

// The file start up to and including the map (none in 115 and 116). With
// use_label the dataset's label is copied into the header first.
int dta_write_header(dtaio *io, dta_header *hdr, int use_label);
// The 109-byte header of release 115.
int dta_write_header_old(dtaio *io, dta_header *hdr, int use_label);

// One section each. names and vlnames are tables of K slots of 129 bytes,
// srt the 1-based sort numbers ended by 0; a null table writes empty
// fields. Formats come from the current dataset, variable labels from the
// label store (empty with nolabels), characteristics from the
// characteristic store (an empty section with none).
int dta_write_vartypes(dtaio *io, dta_header *hdr, int K, const storage_type *types);
int dta_write_varnames(dtaio *io, dta_header *hdr, const char *names, int K);
int dta_write_sortlist(dtaio *io, dta_header *hdr, const int32_t *srt, int K);
int dta_write_formats(dtaio *io, dta_header *hdr, int K);
// The same from a table of K display-format slots of 57 bytes.
int dta_write_format_table(dtaio *io, dta_header *hdr, const char *formats, int K);
int dta_write_vlnames(dtaio *io, dta_header *hdr, const char *vlnames, int K);
int dta_write_varlabels(dtaio *io, dta_header *hdr, int K, int nolabels);
int dta_write_chars(dtaio *io, dta_header *hdr, int none);
// One display-format field of an untagged file.
int dta_write_format_one(dtaio *io, dta_header *hdr, const char *format);

// "<data>" and its map entry (nothing in 115).
int dta_write_data_open(dtaio *io, dta_header *hdr);
// "</data>" (nothing in 115).
int dta_write_data_close(dtaio *io, dta_header *hdr);
// "<strls>" and its map entry; the empty section "<strls></strls>".
// Releases 115 and 116 have no such section: nothing is written.
int dta_write_strls_open(dtaio *io, dta_header *hdr);
int dta_write_strls_close(dtaio *io, dta_header *hdr);
int dta_write_strls_empty(dtaio *io, dta_header *hdr);
// One strL value record for key (v, o): u64 o in 118 and 119, u32 o in
// 117. Nothing when the cell holds no value.
int dta_write_gso(dtaio *io, uint32_t v, uint64_t o, const Dsaigso *cell);
int dta_write_gso_117(dtaio *io, uint32_t v, uint64_t o, const Dsaigso *cell);

// "<value_labels>" and its map entry; the whole value-label section: every
// set with all, only the sets attached to a variable otherwise, none with
// none.
int dta_write_vlabs_open(dtaio *io, dta_header *hdr);
int dta_write_vlabs(dtaio *io, dta_header *hdr, int all, int none);

// "</korva_dta>" and the final map (nothing in 115).
int dta_write_close(dtaio *io, dta_header *hdr);

// The notes of the old releases: a text with bytes of 128 or above (below
// 118 only), and a text longer than max bytes (459).
void dta_note_unicode_old(const dta_header *hdr, const char *text, const char *what);
int dta_note_too_long_old(const char *text, int max, const char *what);

// The strL key (v, o) of a data cell in the layout of the release (all
// zero in 115 and 116), least significant byte first.
void dta_strl_key_bytes(uint8_t out[8], int release, uint32_t v, uint64_t o);
