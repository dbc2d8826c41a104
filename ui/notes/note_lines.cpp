// The notes line: see the header.
#include "ui/notes/note_lines.h"

#include "include/korva/host/quote.h"

int notes_set_line(const std::string &owner, int note, std::string_view text, std::string *out)
{
    out->clear();
    std::string escaped;
    if (host_quote_escape_text(text, escaped) != 0)
        return 198;
    // Any number below 1 takes the adding form. Owner mpg gives "notes mpg: TEXT" for 0, "notes
    // replace mpg in 3: TEXT" for 3.
    if (note <= 0)
        *out = "notes " + owner + ": " + escaped;
    else
        *out = "notes replace " + owner + " in " + std::to_string(note) + ": " + escaped;
    return 0;
}
