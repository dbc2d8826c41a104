// TrueType faces as Type 42 fonts for PostScript documents: the face's
// outline tables wrapped in a font dictionary whose encoding maps the 256
// ISO-8859-1 codes to the face's glyphs, so that Latin-1 strings show with
// the face itself.
#pragma once
#include <cstdint>
#include <string>

// The Type 42 program of face face_index (-1 for a single font) of a
// TrueType file, defining the font under name + "-0", where name is the
// face's PostScript name (blanks and delimiters left out). 0 with the name
// and the program; 1 when the file is no readable TrueType face, has no
// outline tables, or its licence restricts embedding.
int ps_type42_font(const std::string &path, int32_t face_index, std::string *name, std::string *program,
                   const char *eol);
