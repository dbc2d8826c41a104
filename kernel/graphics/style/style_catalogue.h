// Style catalogues: the ordered names and labels of the style (or scheme)
// files of one kind found along the ado path, published as array members
// of two global class objects (the object and the object + "_LABEL").
#pragma once
#include <string>

// The extension a build looks for: ".style" unless a caller set another.
extern std::string style_ext;

// Builds the catalogue of kind into object unless it has that kind
// already: 0, or 1 on failure (no ado path, class-system failure).
int style_files_load(const char *object, const char *kind);
// style_ext ".scheme", then the catalogue of kind "scheme" in __STYLES.
int style_ext_scheme();
// The catalogue of the ".style" files of kind in __STYLES, the extension
// set before left as it was (the graph editor's style lists).
int style_files_load_styles(const char *kind);
// Drops a global class object when it names an instance.
void style_object_drop(const char *object);
// The label object's name: the object name cut to 122 bytes + "_LABEL".
std::string style_label_object(const char *object);
// The next folder of a path list (system-folder words and "~" expanded)
// into out (5,288 bytes); the cursor for the next call, or null at the end.
// cursor is null on the first call.
const char *style_value_lookup(char *out, const char *list, const char *cursor);
// Reads a style file's sequence number and label (129 bytes); true when
// the file cannot be opened.
bool style_file_header(const char *folder, const char *file, int *sequence, char *label);
