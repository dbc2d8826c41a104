// The program store: every user-written command is a program, a named list
// of command lines kept as a named object of kind 7 and run line by line
// by the do-file runner. This module owns the program command (define,
// dir, list, drop), the stored record, the reading of a body, the lookup
// by name and file scope, the dropping of programs and the calling side of
// the plugin command. Loaded native plug-ins (kind 31) are found, listed
// and dropped by the same routines.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kernel/interp/flow/ado_autoload.h"

constexpr int NOBJ_PLUGIN_PROGRAM = 31;
constexpr int PROGRAM_MAX_LINES = 3500;
constexpr size_t PROGRAM_BODY_BUFFER = 135600;

// Return classes of a program.
enum : uint8_t { PGM_NCLASS = 0, PGM_RCLASS = 1, PGM_SCLASS = 2, PGM_ECLASS = 3 };
// byable kinds.
enum : uint8_t { PGM_BY_NONE = 0, PGM_BY_ONECALL = 1, PGM_BY_RECALL = 2, PGM_BY_RECALL_NOHEADER = 3 };

// The payload of a program object (the object's attribute word holds the
// number of stored lines, its length the record's size). The leading
// fields are those the program cache of the autoloader reads
// (program_cache_fields), in the same places. The fixed part is followed
// by the offset table (n + 1 entries, relative to the start of the record,
// the last one the end of the last line) and then the lines, each one byte
// of indentation (leading blanks of the source line), the text with blank
// runs outside quotes reduced to one blank, and a NUL.
struct program_record {
    int32_t ado_serial;       // serial of the ado-file load that defined it; 0 typed or from a do-file
    int32_t last_use;         // use clock at definition, refreshed when it starts to run
    uint8_t running;          // set by the runner while it runs; never dropped then
    uint8_t file_scope;       // defined inside a file scope: names are looked up in that file first
    char scope[129];          // empty for a public program, else the file scope it belongs to
    uint8_t sortpreserve;
    uint8_t class_program;    // defined while a class file was read, or as a.b
    uint8_t return_class;     // PGM_NCLASS .. PGM_ECLASS
    uint8_t byable;           // PGM_BY_NONE .. PGM_BY_RECALL_NOHEADER
    int16_t version;          // version in force at definition, times 100
    char properties[81];      // properties() text, leading blanks removed
};
static_assert(offsetof(program_record, ado_serial) == offsetof(program_cache_fields, file_id));
static_assert(offsetof(program_record, last_use) == offsetof(program_cache_fields, last_use));
static_assert(offsetof(program_record, running) == offsetof(program_cache_fields, running));
static_assert(offsetof(program_record, file_scope) == offsetof(program_cache_fields, file_scope));
static_assert(offsetof(program_record, scope) == offsetof(program_cache_fields, scope));

// Bytes of the fixed part, rounded so that the offset table is aligned.
constexpr size_t PROGRAM_FIXED_SIZE = (sizeof(program_record) + 3) / 4 * 4;

// State of the store kept between the calls that read one body.
struct pgm_state {
    int32_t brace_depth = 0;   // brace mode: open braces of the body so far
    bool kavu_block = false;   // brace mode: inside a kavu ... end block
    int refused = 0;           // the code of a line of the body that was
                               // refused (too long): the body is read to
                               // its end and no program is made
};
extern pgm_state pgm;

// The record of a defined program or null. Mode 1: programs; mode 2:
// plug-in programs; mode 3: both. The one of that name whose scope equals
// scope, else the public one. kind_out receives the kind found.
void *program_find(const char *name, const char *scope, int mode, int *kind_out = nullptr);
// When the name equals the scope, the public program of that name (found
// tells whether there is one); otherwise the program of that name in that
// scope (found 1), or null with found telling whether a public program
// named like the scope exists.
void *program_find_visible(const char *name, const char *scope, int *found = nullptr);
// The program of that name whose scope is exactly scope (no public
// fallback), or null.
void *program_find_in_scope(const char *name, const char *scope);
// Defines the public program name with the single stored line line,
// replacing one that is not running; marks it a class program. 0 or 950.
int program_define_line(const char *name, const char *line);
// Drops the public program or plug-in of that name with its file's private
// programs and plug-ins; false when nothing was dropped (none, or running).
bool program_drop(const char *name);

// Stored line index (from 0) of a program record: its indentation byte
// followed by its text; null past the last line.
const char *program_line(const void *record, int index);
// The properties() text stored with a defined program.
const char *program_properties(void *program);
// Number of stored lines of a program record.
int program_line_count(const void *record);
// The display name: scope.name for a private program, else the name.
void program_display_name(const char *name, const char *scope, char *out, size_t size);

// 0 when the token is a valid program name; else the message and 198.
int program_name_check(const char *token);
// Stores one source line in the stored-line form into out (room bytes);
// the bytes used, or -1000 when it does not fit.
int program_line_store(const char *line, char *out, int room);

int program_define();
int program_define_options(const char *name);
// Reads the body (from the line source, or a brace-delimited body that
// starts with first_line) and stores the record. 0 or a return code.
int program_store_body(const char *name, int return_class, int byable, int sortpreserve,
                       const char *properties, const char *first_line);
// Bytes used by the stored line, 0 at the end of the body, or a negative
// return code (-1000 no room, -612 input ended, -1 Break).
int program_read_line(char *buffer, int room, int line_number, const char *first_line, int brace_mode);
int program_list_one(const void *record);
// True (after the message, 110) when a program or plug-in of that name
// already exists in the current file scope.
bool program_already_defined(const char *name);

// The class subcommand pgmdir: r(names) lists the class programs of a class.
int cls_pgmdir();
