// The added fonts of the PDF translators: the comma-separated list of the
// addfonts setting or option, its check when it is set (every font found,
// at most 16) and its loading into a PDF document, where the fonts become
// the fallbacks, in the order listed, for the characters that a text's own
// font lacks. Fonts are found by font discovery (platform/fonts) or are
// PDF standard fonts.
#pragma once
#include <hpdf.h>

#include <string>

#include "kernel/docs/pdf/pdf_doc.h"

constexpr int PDF_ADDFONTS_MAX = 5286;     // characters of a list kept
constexpr int PDF_ADDFONTS_COUNT = 16;     // fonts of one list

// The list with every name trimmed of blanks, each name once, joined by
// single commas.
std::string font_list_normalize(const std::string &text);
// True when the list is not empty and none of its entries equals name
// (with family_only, the name compared up to its first "-").
bool font_list_lacks(const std::string &list, const std::string &name, bool family_only);
// 0 when every font of the list exists and there are at most 16;
// otherwise 198 after "font %s does not exist" or the 16-font message.
int font_list_check(const char *list);

// The addfonts() option of the current command: absent leaves *field; a
// list of at most 5,286 bytes is checked (font_list_check) and stored; 0
// or the check's 198. A longer argument is left to the leftover report.
int pdf_addfonts_option(std::string *field);

// The name of a translator kind in messages (kmcl2pdf ... Graph2pdf).
const char *pdf_translator_name(int translator_kind);

// Loads the fonts of an added-font list into the document: each becomes a
// fallback font, the first listed tried first. With autofont the
// program's list of fonts in use (pdf_fonts_used) is emptied and refilled
// with the families of the added TrueType fonts; the document's character
// search then records in that list. *head is the first listed font (null for an empty list). 0, or
// 198 after the message for a font that cannot be found or loaded or a
// list of more than 16 fonts.
int pdf_fonts_load(PdfDocument *doc, const std::string &addfonts, bool autofont, int translator_kind,
                   HPDF_Font *head);

// Appends the family of a TrueType file (kind FONT_FILE_TTF) or of a
// collection face (FONT_FILE_TTC) to pdf_fonts_used unless it is there or
// cannot be read; other kinds add nothing.
void pdf_font_record_family(const std::string &path, int32_t kind, int32_t face);
// A font by face name and style flags (0x10 bold, 0x08 italic): the file
// that font discovery finds for the face (with " Bold", " Italic"
// appended unless the face names them), else Arial; null when neither is
// found. A standard font name is not looked up as a file. With record_name
// and the document's autofont on, the family of the TrueType face loaded
// joins pdf_fonts_used.
HPDF_Font pdf_font_load_face(PdfDocument *doc, const std::string &face, int flags, bool record_name);
