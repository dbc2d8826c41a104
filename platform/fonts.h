// Font discovery shared by the PDF documents and graph export: finding the
// file of a face that users name ("Arial Bold", "Times") by reading the
// names of the TrueType files, collections and Type 1 metric files in the
// font folders, listing the installed faces, and a process-wide registry of
// font files with the code points their character maps cover, filled once
// by a scan of the folders and read by the fallback-font choice.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Kinds of font file that font_file_find reports.
enum font_file_kind : int32_t {
    FONT_FILE_TTF = 0,      // a single TrueType font: its path
    FONT_FILE_TTC = 1,      // a face of a TrueType collection: its path and face index
    FONT_FILE_TYPE1 = 2,    // the .afm path, then ";" and the .pfa/.pfb path when one exists
    FONT_FILE_STANDARD = 3, // a standard PDF font name ("Times-Bold")
};

// The families that the font configuration binds strongly to a family
// name (its metric-compatible substitutes, "Liberation Mono" for "Courier
// New"), in the configuration's order, the name itself left out; empty
// when it binds none (a name it knows nothing of gets only weak defaults).
std::vector<std::string> font_family_substitutes(const std::string &family);

// Longest path text font_file_find gives (bytes).
constexpr size_t FONT_PATH_MAX = 5286;
// Longest face list font_list_faces gives (characters).
constexpr size_t FONT_FACE_LIST_MAX = 10799;

// The font folders: fontconfig's configured folders, /usr/share/fonts first,
// each walked recursively in name order. font_folders_set replaces the list
// (an empty list means no folder is known); font_folders_reset goes back to
// fontconfig's.
std::vector<std::string> font_folders();
void font_folders_set(const std::vector<std::string> &folders);
void font_folders_reset();
// Every file below a folder (recursively, in name order) whose name ends
// in ext without regard to case (".ttf").
std::vector<std::string> font_folder_files(const std::string &folder, const char *ext);

// Finds the file of a request: words separated by blanks, of which
// "Regular", "Bold", "Italic" and "Oblique" (any case) are style words and
// the others the family. TrueType files, then collections, then AFM files
// of each folder; then the standard PDF fonts. 0 with path, kind and face
// index (-1 but for a collection face); 198 when the request is empty or
// contradictory or nothing is found.
int font_file_find(const std::string &request, std::string *path, int32_t *kind, int32_t *face_index);

// The family of a TrueType file (index below 0) or of face n of a
// collection into *family; 0, or 198 when the collection cannot be opened
// or its offset entry read. A face whose names cannot be read leaves
// *family unchanged.
int font_face_family(const std::string &path, int32_t face_index, std::string *family);

// Appends "|family;style" entries of every TrueType face of the folders to
// *out while it stays within capacity - 1 and FONT_FACE_LIST_MAX
// characters; 0, or 198 when no font folder is known, 1 when Break
// stopped the listing (the entries listed so far are kept).
int font_list_faces(std::string *out, size_t capacity);

// Registers every TrueType face of the folders with its character-map
// ranges, once per process (nothing happens when the registry holds a
// font). 0; 198 when no font folder is known; 691 ("fail to load system
// font") when FreeType cannot start, after the message went to
// font_hook.report.
int font_scan_system();

// Where the font layer shows a message: the kernel's error output, set by
// the host at start-up. Null: the message is not shown. stop, asked between
// the files and the collection faces of the scan and between the faces of a
// collection that a lookup walks, answers whether Break was pressed (a
// stopped lookup finds no face there); null: they run to their end.
struct font_hooks {
    void (*report)(const std::string &text);
    bool (*stop)();
};
extern font_hooks font_hook;

// The family of the face whose offset table lies at byte offset of the
// file, with its bold and italic flags; false when it is no TrueType face,
// has no name table or no usable family record, or a read fails.
bool ttf_read_names(const std::string &path, uint32_t offset, std::string *family, bool *bold, bool *italic);

// Whether the face (face_index below 0: a single font; else that face of
// a collection) has the tables a TrueType loader reads for embedding and
// they hold together: the table directory inside the file, a head with a
// non-zero em size and a known glyph-index format, glyph and metric counts
// that the metrics and glyph-index tables cover, glyph offsets in order
// inside the glyph table, character maps of format 4 as long as their
// segments need, and name records inside the name table. libharu trusts
// these (it divides by the em size and sizes arrays from the counts), so
// a face that fails here is not handed to it.
bool ttf_face_sound(const std::string &path, int32_t face_index);

// Pieces of the lookup, exposed for their tests.
// Printable ASCII of raw, runs of blanks between kept characters as one blank.
std::string font_name_clean(const char *raw, size_t n);
// The FullName of an AFM file and its style flags; false when the file is
// no AFM file or has no FullName before its character metrics.
bool afm_read_fullname(const std::string &path, std::string *name, bool *bold, bool *italic);
// The AFM path, followed by ";" and the .pfa (else .pfb) beside it when one
// exists; false when the text would pass FONT_PATH_MAX.
bool afm_font_files(const std::string &afm, std::string *out);
// Whether one of the blank-separated words of text equals word (any case).
bool font_has_word(const std::string &text, const std::string &word);
// Splits a request into family and style; 198 for a style word first or
// "Regular" with another style word.
int font_request_parse(const std::string &request, std::string *family, bool *bold, bool *italic);
// The face of a collection with that family and style, else its last
// regular face of the family, else its last face of the family, else -1.
int32_t ttc_find_face(const std::string &path, const std::string &family, bool bold, bool italic);
// Registers the faces of one file: type 1 a TrueType file, 2 a collection.
void font_register_file(const std::string &path, int type);

// Pairs (first, last) of the code points of each segment of the Unicode
// character map of a face (cmap format 12 groups, else format 4 segments);
// false when the face cannot be read, has no such map, or its embedding
// bits forbid embedding.
bool font_cmap_ranges(const std::string &file, int32_t face_index, std::vector<int32_t> *ranges);

struct font_registry_entry {
    std::string file;
    int32_t face_index = -1;        // negative for a single-font file
    std::vector<int32_t> ranges;    // pairs low, high of covered code points
};

// The registry, ordered by byte-wise comparison of names.
std::map<std::string, font_registry_entry> &font_registry();
// Families in the order they came into use (handed out, or loaded by a
// writer that appends its font).
std::vector<std::string> &pdf_fonts_used();

// Adds an entry unless the name is already registered. ranges holds count
// ints (pairs low, high).
void pdf_font_register(const std::string &name, int32_t face_index, const std::string &file, int32_t count,
                       const int32_t *ranges);
// True when a family in use has an entry covering cp.
bool pdf_font_used_covers(int32_t cp);
// When no font in use covers cp: the first entry in name order covering it
// gives *path and *face_index and comes into use. Otherwise the outputs are
// left as they were.
void pdf_font_for_char(int32_t cp, std::string *path, int32_t *face_index);

// The code points one face of a file shows (FreeType, runs of consecutive
// characters with glyphs); false when the file cannot be read.
bool font_file_coverage(const std::string &file, int32_t face_index, std::vector<int32_t> *ranges);
// Empties the registry and the list of fonts in use.
void pdf_font_registry_clear();
