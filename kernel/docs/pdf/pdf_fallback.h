// The font for a character that a document's fonts cannot show, chosen
// from the registry of system fonts by code point. A font list is a text
// of names each preceded by ";", the newest first.
#pragma once
#include <cstdint>
#include <string>

// Longest font list and font file path the callers keep (bytes, without
// the terminating NUL).
constexpr size_t PDF_FONT_LIST_MAX = 5289;
constexpr size_t PDF_FONT_PATH_MAX = 5287;

// Whether the font named first, or one named in the list, covers the code
// point (names looked up exactly; unregistered names cover nothing).
bool pdf_font_list_covers(int32_t cp, const std::string &first, const std::string &list);
// When nothing in use covers the code point: the first registered font in
// name order that does, its file and face index written and its name put
// at the front of the list. Nothing is written when a font in use covers
// it, when none does, or when the path or the lengthened list would exceed
// the limits above.
void pdf_font_fallback(int32_t cp, const std::string &first, std::string *file, int32_t *face_index,
                       std::string *list);
