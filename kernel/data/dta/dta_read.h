// The dataset file reader: checked reads that turn every short read,
// misplaced tag or wrong position into a corrupt-file message and return
// code, the detection of the file's form and release, the header and map,
// the per-variable sections, the data brackets and the end of the file;
// the characteristics and value-label sections; the strL section.
//
// Every routine returns 0 or a return code after printing its message. The
// stream is left just after what was consumed; after a failure its position
// is undefined and the caller closes it.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/dta/dta_format.h"
#include "kernel/data/dta/dta_stream.h"

struct Dsaigso;

// ---- checked reads -------------------------------------------------------------
// Exactly n bytes: 612 at the end of the file, the stream's code otherwise.
int dta_get_bytes(dtaio *io, void *buf, int64_t n);
// Up to n bytes with every message suppressed: the count or the negated code.
int64_t dta_read_quiet(dtaio *io, void *buf, int64_t n);
// Forward by count x size bytes; a failed move surfaces at the next read.
void dta_skip_fields(dtaio *io, int64_t count, int64_t size);
// Reads strlen(tag) bytes and compares; 688 when they differ.
int dta_expect_tag(dtaio *io, const char *tag);
// Moves to offset (whence 0 absolute, 1 relative); 688 when that fails.
int dta_seek_check(dtaio *io, int64_t offset, int whence);
// The current offset into pos; the failing value negated on failure.
int dta_tell(int64_t *pos, dtaio *io);
// Compares the current offset with a map entry; 612 when they differ.
int dta_check_map_pos(dtaio *io, int64_t offset, const char *what);
// The message of a file that ends before what its header describes; 612.
int dta_file_ended();
// The messages of a string longer than allowed (612) and of an invalid
// header (688).
int dta_string_too_long(int64_t max, int64_t found);
int dta_bad_header(dtaio *io);
// Reads and drops n bytes in pieces with messages suppressed.
int dta_skip_quiet(dtaio *io, int64_t n);
// The bytes after the current position (-1 when the file has no size).
int64_t dta_bytes_left(dtaio *io);
// 612 (the file ends too soon) when n bytes do not fit in what is left;
// every count read from a file is checked so before memory is taken.
int dta_check_room(dtaio *io, int64_t n);
// The same for the six per-variable sections of the header's K variables
// (types, names, sort list, formats, value-label names, variable labels),
// from the start of the types on: a K that sizes anything must have its
// sections in the file.
int dta_check_sections_room(dtaio *io, const dta_header *hdr);
// The same for the header's N records of reclen bytes, from anywhere
// before the data: checked before any memory is sized by N.
int dta_check_data_room(dtaio *io, const dta_header *hdr, int64_t reclen);
// A name read from the file that breaks the name rules (name_rule_var,
// name_rule_label); 688.
int dta_bad_name(const char *what, const char *name);
// A variable name read from the file that is a reserved word; 688.
int dta_reserved_name(const char *name);
// "file not Korva format" with the count of invalid type codes; 610.
int dta_invalid_types_message(int zero, int bad);

// Binary numbers of the file's byte order.
inline bool dta_foreign(const dta_header *hdr) { return hdr->byteorder == DTA_MSF; }
int dta_get_u8(dtaio *io, uint8_t *out);
int dta_get_u16(dtaio *io, const dta_header *hdr, uint16_t *out);
int dta_get_i16(dtaio *io, const dta_header *hdr, int16_t *out);
int dta_get_u32(dtaio *io, const dta_header *hdr, uint32_t *out);
int dta_get_i32(dtaio *io, const dta_header *hdr, int32_t *out);
int dta_get_u64(dtaio *io, const dta_header *hdr, uint64_t *out);

// ---- header and sections ------------------------------------------------------
// Detects the form and reads the header and map. The caller sets the file
// type to 1 and both positions to 0 first.
int dta_read_open(dtaio *io, dta_header *hdr);
int dta_read_header(dtaio *io, dta_header *hdr);
int dta_read_byteorder(dtaio *io, dta_header *hdr);
int dta_read_K(dtaio *io, dta_header *hdr);
int dta_read_N(dtaio *io, dta_header *hdr);
int dta_read_label(dtaio *io, dta_header *hdr);
int dta_read_timestamp(dtaio *io, dta_header *hdr);
int dta_read_map(dtaio *io, dta_header *hdr);

// K storage types into types (strL as the file-position type); reclen,
// when given, receives the record length. oldmiss: old single-missing
// types for releases below 112.
int dta_read_vartypes(dtaio *io, dta_header *hdr, int oldmiss, storage_type *types, int64_t *reclen);
// dta_read_vartypes, then one variable per type in the current dataset.
int dta_read_vartypes_create(dtaio *io, dta_header *hdr, int64_t *reclen);
// Fixed sections into the current dataset: names into slots (129 bytes
// each, K of them), the sort list into srt (K + 1 entries), formats,
// value-label names, variable labels.
int dta_read_varnames(dtaio *io, dta_header *hdr, char *slots);
int dta_read_sortlist(dtaio *io, dta_header *hdr, int32_t *srt);
int dta_read_formats(dtaio *io, dta_header *hdr);
int dta_read_vlnames(dtaio *io, dta_header *hdr);
int dta_read_varlabels(dtaio *io, dta_header *hdr);
// One variable-label field into buf (at least 321 bytes), NUL-ended.
int dta_read_varlabel_one(dtaio *io, dta_header *hdr, char *buf);
// Only the map check and the opening tag of a section.
int dta_read_varnames_open(dtaio *io, dta_header *hdr);
int dta_read_sortlist_open(dtaio *io, dta_header *hdr);
int dta_read_formats_open(dtaio *io, dta_header *hdr);
int dta_read_vlnames_open(dtaio *io, dta_header *hdr);
int dta_read_varlabels_open(dtaio *io, dta_header *hdr);
int dta_read_chars_open(dtaio *io, dta_header *hdr);
// The closing tag of a per-variable section (nothing below 116).
int dta_read_section_close(dtaio *io, dta_header *hdr, const char *tag);
int dta_read_data_open(dtaio *io, dta_header *hdr);
int dta_read_data_close(dtaio *io, dta_header *hdr);
int dta_read_close(dtaio *io, dta_header *hdr);
// The header and a walk over the six fixed sections, filling pos.
int dta_read_descriptors(dtaio *io, dta_header *hdr, dta_section_pos *pos);

// Reverses the multi-byte cells of one record of a foreign file in place:
// numbers whole, strL keys part by part by release, str# untouched.
// types/count give the cells in record order.
void dta_reverse_record(uint8_t *rec, const storage_type *types, int count, int release);
// The key (v, o) of an 8-byte strL cell as held in memory (native order
// after any reversal).
void dta_strl_key(const uint8_t cell[8], int release, uint32_t *v, uint64_t *o);

// ---- characteristics and value labels -------------------------------------------
// subset: only those of "_dta" and of loaded variables, existing ones kept.
// collect: each goes to char_set_from_file.
int dta_read_chars(dtaio *io, dta_header *hdr, int subset, int collect);
// skip: pass over the sets; subset: only sets named by loaded variables.
int dta_read_vlabs(dtaio *io, dta_header *hdr, int subset, int skip);

// ---- strL section ------------------------------------------------------------------
struct dta_gso_header {
    int64_t o;
    int32_t v;
    uint8_t type;
    int32_t len;
};
int dta_read_gso_header(dta_gso_header *rec, dtaio *io, dta_header *hdr, int marker);
int dta_read_strls_open(dtaio *io, dta_header *hdr);
int dta_read_strls_empty(dtaio *io, dta_header *hdr);
int dta_read_strls_skip(dtaio *io, dta_header *hdr);
// 0 with rec filled at a "GSO" record, 1 at the end tag, else a code.
int dta_read_next_gso(dtaio *io, dta_header *hdr, dta_gso_header *rec);
// Reads the next record, which must have the key (var, obs), into cell
// (var, obs) of the current dataset.
int dta_read_strl_value(dtaio *io, dta_header *hdr, int var, int64_t obs);
// The strL corruption paragraph of the loaders: kind 1 a forward link, 2 a
// non-strL variable, 3 observation or variable 0; 688.
int use_strl_crosslink_error(int kind);
// ".dta file corrupt" and the paragraph on a corrupt strL section ending
// with the given lines (KMCL, one piece per line); 688.
int dta_strl_corrupt(const std::string &lines);
// The same for a strL value (var, obs) that is not in the file; 688.
int dta_strl_not_found(int64_t var, int64_t obs);

// The reader for partial loads: values of observations first..last of the
// file, cells that share values of other observations included.
struct dta_strl_reader;
// vars: the file variable number of each loaded variable (count nvars,
// 1-based entries vars[1..nvars]; null for all variables); file_strls and
// loaded_strls: counts and variable numbers (file and memory) of the strL
// variables. Reads "<data>" and moves to record first.
dta_strl_reader *dta_strl_reader_open(dtaio *io, dta_header *hdr, const int32_t *vars, int nvars,
                                      const int32_t *file_strls, int n_file_strls,
                                      const int32_t *loaded_strls, int n_loaded_strls, int64_t first,
                                      int64_t last, int64_t reclen, int *rc);
int dta_strl_reader_record(dta_strl_reader *r, int64_t file_obs, int64_t mem_obs);
void dta_strl_reader_discard(dta_strl_reader *r);
// Skips the rest of the data, reads "</data>" and the strL section and
// releases the reader; with io null only the release.
int dta_strl_reader_close(dtaio *io, dta_strl_reader *r);

// The reader of merge and append: strL values of the using file fetched
// on demand by their key (v, o) through a second stream kept in the strL
// section, which remembers where each observation's records begin and the
// furthest record header read. It also holds the cross-link map: for each
// strL variable of the file (its column) and observation, the master
// variable and observation that received the value, so that a value
// several cells share is read once and shared.
struct dta_strl_fetcher;
struct gso_header;
// Sets up the reader for the using file's strL variables (strls, n of
// them, 1-based numbers ascending). *out stays null when there is nothing
// to read (no strL variable, no observation, a release without strL
// values). 0 or a code.
int dta_strl_reader_sdsr(dta_strl_fetcher **out, const int32_t *strls, int n, dtaio *io, const dta_header *hdr);
// Reads value (v, o) as a new value object (null for an empty text). 0 or
// a code after its message (688 when the file does not hold it).
int merge_strl_fetch(gso_header **value, dta_strl_fetcher *f, int64_t v, int64_t o);
void merge_using_free(dta_strl_fetcher *f);
// The column of using variable v in the cross-link map, 0 for a variable
// that is not strL.
int dta_strl_column(const dta_strl_fetcher *f, int64_t v);
// The master cell that received the value of (column, o); false when none.
bool dta_strl_map_get(const dta_strl_fetcher *f, int column, int64_t o, int32_t *var, int64_t *obs);
void dta_strl_map_put(dta_strl_fetcher *f, int column, int64_t o, int32_t var, int64_t obs);
// Set after a failed fetch: later values are reported as not found.
bool dta_strl_failed(const dta_strl_fetcher *f);
