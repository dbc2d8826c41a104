// The check of a list of added fonts (a comma-separated list of font
// names) for the PDF outputs.
#pragma once

// 0 when every font of the list can be used; otherwise the message about
// the first that cannot and 198. This build has no font discovery, so it
// finds no font: only an empty list passes.
int font_list_check(const char *list);
