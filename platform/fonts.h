// Font discovery shared by the PDF documents and graph export: finding a
// font file by face name through fontconfig, and a process-wide registry
// of font files with the code points they cover (read with FreeType),
// which the fallback-font choice reads.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Kinds of font file that font_file_find reports.
enum font_file_kind : int32_t {
    FONT_FILE_TTF = 0,   // a single TrueType font
    FONT_FILE_TTC = 1,   // a face of a TrueType collection
    FONT_FILE_TYPE1 = 2, // metrics file and data file joined by ";"
};

// Finds the file of a face name ("DejaVu Sans", "DejaVu Sans Bold",
// "DejaVu Serif Bold Italic"): the family must match without regard to
// case, and the trailing style words (Bold, Italic, Bold Italic; none for
// the regular face) the face's style. "Times", "Times New" and "Times
// Roman" are looked up as "Times New Roman". 0 and the path, kind and face
// index (-1 for a single font) when found; 198 for an empty or too long
// name or when nothing matches.
int font_file_find(const std::string &face, std::string *path, int32_t *kind, int32_t *face_index);

struct font_registry_entry {
    std::string file;
    int32_t face_index = -1;        // negative for a single-font file
    std::vector<int32_t> ranges;    // pairs low, high of covered code points
};

// The registry, ordered by byte-wise comparison of names.
std::map<std::string, font_registry_entry> &font_registry();

// Adds an entry unless the name is already registered. ranges holds count
// ints (pairs low, high).
void pdf_font_register(const std::string &name, int32_t face_index, const std::string &file, int32_t count,
                       const int32_t *ranges);
// Scans the system's font folders (fontconfig's list of .ttf and .ttc
// files) and registers every face FreeType can read, under its family name
// (followed by its style unless it is the regular face), with the code
// points its Unicode character map covers.
void font_scan_system();
// The ranges of code points that one face of a file covers (FreeType);
// false when the file cannot be read.
bool font_file_coverage(const std::string &file, int32_t face_index, std::vector<int32_t> *ranges);
// Empties the registry.
void pdf_font_registry_clear();
