// The _label command: variable labels, the dataset label, the attachment of
// value-label sets to numeric variables, and the definition, copying,
// dropping, listing and saving of value-label sets. Its language
// subcommand lives in label_lang.h.
#pragma once
#include <cstdint>

#include "kernel/data/store/vlab.h"


// Reads one text argument from the global command line into buf (at least
// VARLAB_BUF_SIZE bytes): the next token with its quotes removed, at most
// VARLAB_MAX_BYTES bytes of it; *cut tells whether more were given. No
// token gives an empty text. 0, or 9710 when no work buffer was free.
int label_text_arg(char *buf, bool *cut);

// Points the global syntax context at the rest of the global command line
// with only options (and, with want_using, a required using file) allowed,
// and parses it.
int label_parse_options(bool want_using);

// The subcommands, each reading the rest of the global command line.
int label_variable();
int label_values();
int label_data();
int label_dir();
int label_list();
int label_drop();
int label_define();
int label_copy();
int label_save();

// Prints one set: its name and a colon, then one line per entry.
int label_list_one(const vlab_set *set);

// Widens the display format of every variable that carries the set name
// so that the set's longest label fits.
void label_define_fix_formats(const char *name);

// The dataset label, and its setter (cut to 80 characters and 320 bytes;
// true when it was cut).
const char *data_label_text();
bool data_label_set(const char *text);
