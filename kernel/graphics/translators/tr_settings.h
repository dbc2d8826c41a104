// The settings records of the text translators, their defaults, and their
// load and save through the window-settings store (one section per record,
// "tr" followed by the translator name, one text value per setting).
#pragma once
#include <cstdint>
#include <string>

constexpr int TR_TEXT_SIZE = 80;   // bytes reserved for headertext, user, projecttext
constexpr int TR_TEXT_MAX = 47;    // bytes they hold at most

// The record of the translators to plain text and logs.
struct txt_settings {
    int32_t fd = -1;   // the output during a run; never stored
    int32_t lmargin = 6;
    int32_t linesize = 79;
    int32_t pagelines = 60;
    uint8_t logo = 1;
    uint8_t header = 1;
    uint8_t cmdnumber = 1;
    char headertext[TR_TEXT_SIZE] = {};
    char user[TR_TEXT_SIZE] = {};
    char projecttext[TR_TEXT_SIZE] = {};
};

// The stored records of kmcl2txt, kmcl2log, Viewer2txt and Results2txt.
extern txt_settings tr_kmcl2txt, tr_kmcl2log, tr_viewer2txt, tr_results2txt;

// The record of a text-to-text translator kind (1, 2, 13, 14), else null.
txt_settings *tr_txt_record(int kind);

// Defaults: lmargin 6 and the three flags on, or (logs) lmargin 0 and the
// flags off.
void translator_defaults_txt(txt_settings *r, bool log);

// Copies at most TR_TEXT_MAX bytes of text into a text field, cut before a
// UTF-8 character that would not fit whole.
void tr_text_copy(char dst[TR_TEXT_SIZE], const char *text);

// Load and save of one txt record under its section. A value absent from
// the store, or one that does not parse, leaves the field; an absent text
// empties it.
void translator_settings_load_log(txt_settings *r, const char *section);
void translator_settings_save_log(const txt_settings *r, const char *section);

// The store's value readers: an integer text as a whole (true and the
// value), a decimal or hexadecimal number, a flag (positive integer: 1).
bool tr_load_int(const char *section, const char *name, int32_t *out);
bool tr_load_real(const char *section, const char *name, double *out);
bool tr_load_flag(const char *section, const char *name, uint8_t *out);
void tr_load_text(const char *section, const char *name, char dst[TR_TEXT_SIZE]);
void tr_save_int(const char *section, const char *name, int32_t v);
void tr_save_real(const char *section, const char *name, double v);

// The defaults of every translator record, and the load and save of every
// section, in the store's order.
void prefs_translators_defaults();
void prefs_load_translators();
void prefs_translators_save();
