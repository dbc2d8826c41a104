// The reader of the menu-definition files.
#include "kernel/winhost/window/mnu_reader.h"

#include <cstring>
#include <memory>
#include <vector>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/textfile_reader.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/menu_table.h"
#include "kernel/winhost/window/window_cmd.h"
#include "platform/stack_room.h"

namespace {

// Blank, double quote, backquote, "*", braces and brackets.
const char MNU_SEPS[] = " \"`*{}[]";

parse_ctx *pc() { return &interp.parse; }

// The test on c comes first because strchr also finds the terminating zero of MNU_SEPS; without it
// the end of a line would count as a separator.
bool is_sep(char c) { return c && std::strchr(MNU_SEPS, c) != nullptr; }

// The next token's text, its quote marks removed; a token longer than the
// tokenizer holds is taken whole from the line. quoted tells a text in
// quotes from a word.
std::string next_token(bool *quoted = nullptr)
{
    parse_ctx *ctx = pc();
    const char *t = tok_next(ctx, MNU_SEPS);
    const bool q = t[0] == '"';
    if (quoted)
        *quoted = q;
    // A token that fits is returned here. Its opening quote is still in place and is dropped by
    // starting at t + 1.
    if (std::strlen(t) < (size_t)PARSE_TOKEN_MAX)
        return q ? std::string(t + 1) : std::string(t);
    // Cut by the tokenizer: find the token's real end.
    const char *start = ctx->token_start;
    const char *end;
    std::string text;
    if (q) {
        // The end lies just past the closing quote, or is null when the quote is never closed; the
        // text then runs to the end of the line.
        end = tok_quoted_end(start);
        // A compound quote opens with a backquote and a double quote and closes with a double
        // quote and an apostrophe, so two characters go at each end. A plain quote loses one at
        // each end.
        const bool compound = start[0] == '`';
        const size_t open = compound ? 2 : 1;
        if (!end) {
            end = start + std::strlen(start);
            text.assign(start + open, end);
        } else {
            text.assign(start + open, end - (compound ? 2 : 1));
        }
    } else {
        end = start;
        while (*end && !is_sep(*end))
            ++end;
        text.assign(start, end);
    }
    // The parse position moves to the real end of the long token, so that the next call does not
    // start inside it.
    ctx->position = const_cast<char *>(end);
    return text;
}

// Only blanks are left on the line.
bool at_end()
{
    // Testing for blanks is enough, since mnu_read_lines has turned the tabs of the line into
    // blanks.
    const char *p = pc()->position;
    while (*p == ' ')
        ++p;
    return *p == '\0';
}

// A "{" token later on the line (the position is kept).
bool brace_follows()
{
    parse_ctx *ctx = pc();
    char *saved = ctx->position;
    bool found = false;
    for (;;) {
        bool quoted = false;
        const std::string t = next_token(&quoted);
        // An empty text stops the search only when it is unquoted and nothing is left: an empty
        // pair of quotes is a token of its own, and a brace may still follow it.
        if (t.empty() && !quoted && at_end())
            break;
        // A brace in quotes is plain text and does not make the line a submenu.
        if (!quoted && t == "{") {
            found = true;
            break;
        }
    }
    ctx->position = saved;
    return found;
}

// Opens a definition file; the file layer's own message of a failure is
// held back (the failure is shown in a box).
textfile_reader *open_quietly(const std::string &path)
{
    const uint8_t quiet = interp.quiet_level;
    // The level is raised for this one call and put back whether or not the file opened, so later
    // messages of the interpreter are unaffected.
    interp.quiet_level = 255;
    int rc = 0;
    textfile_reader *file = textfile_open(path.c_str(), &rc);
    interp.quiet_level = quiet;
    return file;
}

// Returns 1, the code that stops the load, so that a caller can report and return in one
// statement. A caller that wants to go on, such as limit, ignores the result.
int line_error(mnu_reader *r, const char *problem)
{
    mnu_error(r, r->path, "line " + std::to_string(r->line_no), problem);
    return 1;
}

// Cuts text to max bytes, reporting the problem once.
void limit(mnu_reader *r, std::string &text, size_t max, const char *problem)
{
    if (text.size() <= max)
        return;
    line_error(r, problem);
    // An overlong text does not stop the load: a description of 300 bytes is reported, cut to 255
    // and then used.
    text.resize(max);
}

std::string localised(const std::string &description)
{
    char out[256];
    l10n_text("menu", description.c_str(), out, sizeof out);
    return out;
}

// The main-window menu of a top-level tag.
void *top_menu_of(const std::string &tag)
{
    // The comparison is exact, case included. An unknown tag ends in null, which mnu_submenu
    // reports before it skips the block.
    static const char *const tags[] = {"krData", "krGraphics", "krStatistics", "krUser", "krImport", "krExport"};
    for (const char *t : tags)
        if (tag == t)
            return user_menu_top(t);
    if (tag == "krDataEditor") {
        // The Data Editor's menu has no fixed place to look up: it is created here and handed to
        // the editor, once for each block with this tag.
        void *m = app_link.menu_create ? app_link.menu_create(0) : nullptr;
        if (m && app_link.menu_data_editor)
            app_link.menu_data_editor(m);
        return m;
    }
    return nullptr;
}

int mnu_include(mnu_reader *r)
{
    bool quoted = false;
    std::string name = next_token(&quoted);
    bool optional = false;
    if (!quoted && name == "[") {
        // The name in brackets: optional.
        optional = true;
        name = next_token(&quoted);
        // Empty brackets leave the name empty, and the test below then refuses the line.
        if (!quoted && name == "]")
            name.clear();
        else if (const std::string close = next_token(&quoted); quoted || close != "]")
            return line_error(r, "syntax error");
    }
    if (name.empty() || !at_end())
        return line_error(r, "syntax error");
    limit(r, name, MNU_INCLUDE_NAME_MAX, "include filename too long");
    // depth counts the files open at once and starts at 1 for the main file. It goes down again
    // after each include, so many includes in a row are fine, while a file that includes itself is
    // stopped at the tenth level.
    if (r->depth >= MNU_MAX_FILES)
        return line_error(r, "too may #includes");
    std::string path;
    // A missing file never stops the load. The brackets only decide whether it is reported.
    if (mnu_find_file(path, name.c_str(), optional) != 0)
        return 0;
    textfile_reader *file = open_quietly(path);
    if (!file) {
        mnu_error(r, "could not open", path);
        return 0;
    }
    // The including file's place, restored whatever the include did.
    textfile_reader *saved_file = r->file;
    const int saved_line = r->line_no;
    const std::string saved_path = r->path;
    // Only the place in the text changes. current and active stay, so the included lines add to
    // the menu that is open at the include line, and add nothing inside a skipped block.
    r->file = file;
    r->line_no = 0;
    r->path = path;
    r->more = true;
    ++r->depth;
    const int result = mnu_read_lines(r, true);
    --r->depth;
    textfile_close(file);
    r->file = saved_file;
    r->line_no = saved_line;
    r->path = saved_path;
    // Reading the included file to its end cleared more; left clear, it would also end the
    // including file at this line.
    r->more = true;
    return result;
}

int mnu_conditional(mnu_reader *r)
{
    bool quoted = false;
    const std::string system = next_token(&quoted);
    if (quoted || (system != "WINDOWS" && system != "UNIX" && system != "MACINTOSH"))
        return line_error(r, "syntax error");
    const std::string brace = next_token(&quoted);
    if (quoted || brace != "{" || !at_end())
        return line_error(r, "syntax error");
    // The block is read with active as it stands, so a UNIX block inside a skipped WINDOWS block
    // still adds nothing.
    if (system == "UNIX")
        return mnu_read_lines(r, true);
    return mnu_skip_block(r, 0);
}

std::string mnu_description(mnu_reader *r, std::string text)
{
    limit(r, text, MNU_DESCRIPTION_MAX, "description too long");
    return text;
}

int mnu_submenu(mnu_reader *r, const std::string &first)
{
    const std::string description = mnu_description(r, first);
    bool quoted = false;
    std::string tag = next_token(&quoted);
    // The tag is optional: in a line such as File { the token after the description is already the
    // brace. In File krUser { it is the tag, and the brace must come next.
    if (!quoted && tag == "{") {
        tag.clear();
    } else {
        const std::string brace = next_token(&quoted);
        if (quoted || brace != "{")
            return line_error(r, "syntax error");
    }
    if (!at_end())
        return line_error(r, "syntax error");
    limit(r, tag, MNU_TAG_MAX, "tag too long");
    // In a skipped block no menu is made, but the lines up to the matching brace must still be
    // read, or that brace would close the outer block.
    if (!r->active)
        return mnu_read_lines(r, true);
    void *menu = mnu_add_menu(r, description.c_str(), tag.c_str(), r->current);
    // A null menu has two causes. With the table full the load stops; otherwise the failure is
    // reported, the block is passed over and the load goes on.
    if (r->full)
        return 1;
    if (!menu) {
        line_error(r, "addmenu failed");
        return mnu_skip_block(r, 0);
    }
    // The enclosing menu is kept in this call's frame, so the nested calls act as the stack of
    // open menus. It is put back on an error too.
    void *saved = r->current;
    r->current = menu;
    const int rc = mnu_read_lines(r, true);
    r->current = saved;
    return rc;
}

int mnu_item(mnu_reader *r, const std::string &first)
{
    const std::string description = mnu_description(r, first);
    bool quoted = false;
    std::string action = next_token(&quoted);
    // A missing action is an error, but an empty one in quotes is accepted.
    if (action.empty() && !quoted)
        return line_error(r, "syntax error");
    if (!at_end())
        return line_error(r, "syntax error");
    limit(r, action, MNU_ACTION_MAX, "action too long");
    if (!r->active)
        return 0;
    return mnu_add_item(r, description.c_str(), action.c_str(), r->current);
}

// The table is full: one box, and the load stops.
void table_full(mnu_reader *r)
{
    // full is set even when the box is held back by an earlier one, because mnu_submenu reads it
    // to tell a full table from a menu that could not be made.
    if (!r->full)
        mnu_error(r, "too many menus (limit of " + std::to_string(USER_MENU_MAX) + ")");
    r->full = true;
}

}  // namespace

void mnu_error(mnu_reader *r, const std::string &first, const std::string &second, const std::string &third)
{
    // Without a reader the box is shown every time and error_shown is left alone, so a missing
    // include does not use up the one box of the load.
    if (r) {
        if (r->error_shown)
            return;
        r->error_shown = true;
    }
    std::string text;
    for (const std::string *part : {&first, &second, &third}) {
        if (part->empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += *part;
    }
    message_box(MSGBOX_STOP, nullptr, text.c_str(), nullptr, nullptr, nullptr);
}

int mnu_find_file(std::string &path, const char *name, bool optional)
{
    std::vector<char> found(PATH_BUF_SIZE);
    // path is written only on success; after a failure it keeps its old value.
    if (adopath_find(name, "mnu", 1, found.data())) {
        path = found.data();
        return 0;
    }
    if (!optional)
        mnu_error(nullptr, "file", std::string(name) + ".mnu", "not found");
    return 1;
}

int mnu_read_lines(mnu_reader *r, bool nested)
{
    // Each block read is a level of this reader on the stack: their nesting
    // is bounded, and a block is refused when the stack runs short.
    struct level {
        mnu_reader *r;
        bool counted;
        // The destructor takes back what was added here on every way out of the function. The main
        // file's own level is not counted, but an include is, since it is read as nested.
        level(mnu_reader *reader, bool nested) : r(reader), counted(nested) { r->blocks += counted; }
        ~level() { r->blocks -= counted; }
    } open(r, nested);
    // The count already includes this block, so 100 open blocks are accepted and the 101st is
    // refused.
    if (nested && (r->blocks > MNU_MAX_BLOCKS || plat_stack_low())) {
        r->more = false;
        return line_error(r, "blocks nested too deeply");
    }
    while (r->more) {
        // 1. The next line, its end not kept.
        ++r->line_no;
        int n = 0, status = TEXTFILE_OK;
        bool any = false, too_long = false;
        for (;;) {
            const int c = textfile_getc(r->file, &status);
            if (status != TEXTFILE_OK)
                break;
            any = true;
            if (c == '\n')
                break;
            // At most MNU_LINE_MAX bytes are stored, which leaves room for the terminating zero.
            // The loop still reads on to the end of the line.
            if (n >= MNU_LINE_MAX) {
                too_long = true;   // the rest of the line is passed over
                continue;
            }
            r->line[n++] = (char)c;
        }
        r->line[n] = '\0';
        if (status == TEXTFILE_ERROR) {
            r->more = false;
            mnu_error(r, r->path, "I/O error");
            return 1;
        }
        // The end of the file with no byte read is the normal finish. With some bytes read, the
        // line is parsed first and the cleared more ends the loop afterwards.
        if (status == TEXTFILE_END && !any) {
            r->more = false;
            return 0;
        }
        if (status == TEXTFILE_END)
            r->more = false;   // a last line without its end counts
        if (too_long) {
            mnu_error(r, r->path, "line too long");
            return 1;
        }
        // 2.
        for (char *p = r->line; *p; ++p)
            if (*p == '\t')
                *p = ' ';
        // Nested blocks and includes reuse this same line buffer and parse context. A handler must
        // therefore take its tokens as copies, as next_token gives them, before it reads further
        // lines.
        parse_ctx_point(pc(), r->line);
        // 3.
        const int rc = mnu_parse_line(r);
        if (rc == 1)
            return 1;
        // A closing brace ends exactly one level: the nested call turns the 2 into 0, so the
        // caller's loop carries on. At the top level there is no block for it to close.
        if (rc == 2) {
            if (nested)
                return 0;
            return line_error(r, "unmatched braces");
        }
    }
    return 0;
}

int mnu_parse_line(mnu_reader *r)
{
    bool quoted = false;
    const std::string first = next_token(&quoted);
    // Only unquoted words can be comments, separators, directives or braces; the same text in
    // quotes is a description.
    if (!quoted) {
        if (first.empty())
            return 0;
        if (first == "*")
            return 0;
        // A run of dashes such as ---- must stand alone on the line, and --x is an error. A single
        // dash is taken as a description.
        if (first.size() >= 2 && first[0] == '-' && first[1] == '-') {
            if (first.find_first_not_of('-') != std::string::npos || !at_end())
                return line_error(r, "syntax error");
            return r->active ? mnu_add_item(r, nullptr, nullptr, r->current) : 0;
        }
        if (first == "#if")
            return mnu_conditional(r);
        if (first == "#include")
            return mnu_include(r);
        if (first == "}") {
            if (!at_end())
                return line_error(r, "syntax error");
            return 2;
        }
    }
    // The rest of the line is searched ahead, because a submenu and an item both begin with a
    // description and only the brace tells them apart.
    if (brace_follows())
        return mnu_submenu(r, first);
    return mnu_item(r, first);
}

int mnu_skip_block(mnu_reader *r, int result)
{
    // The old value is put back instead of true: a block skipped inside another skipped block must
    // leave the outer one inactive.
    const bool saved = r->active;
    r->active = false;
    const int rc = mnu_read_lines(r, true);
    r->active = saved;
    return rc ? rc : result;
}

int mnu_add_item(mnu_reader *r, const char *description, const char *action, void *menu)
{
    // Separators are handled before the limit is tested, so they can still be added when the table
    // is full.
    if (!description && !action) {
        if (menu && app_link.menu_append_separator)
            app_link.menu_append_separator(menu);
        return 0;
    }
    if (menu_table_count() >= USER_MENU_MAX) {
        table_full(r);
        return 1;
    }
    const std::string label = localised(description ? description : "");
    user_menu_add_item(menu, label.c_str(), label.c_str(), action ? action : "", 0);
    return 0;
}

void *mnu_add_menu(mnu_reader *r, const char *description, const char *tag, void *parent)
{
    const std::string label = localised(description ? description : "");
    // At the top level the tag alone chooses the menu, and the description is not used.
    if (!parent)
        return top_menu_of(tag ? tag : "");
    // Tested before the popup is created, so that a full table leaves no unattached menu behind.
    if (menu_table_count() >= USER_MENU_MAX) {
        table_full(r);
        return nullptr;
    }
    void *menu = app_link.menu_create ? app_link.menu_create(0) : nullptr;
    if (!menu)
        return nullptr;
    if (app_link.menu_append_popup)
        app_link.menu_append_popup(parent, menu, label.c_str());
    user_menu_add_menu(menu, tag ? tag : "", MENU_ENTRY_SUBMENU, false);
    return menu;
}

int mnu_load()
{
    // 1. The interpreter's parse context is lent to the load and given back.
    parse_save saved_parse;
    parse_ctx_save(pc(), &saved_parse);
    // The state holds the whole line buffer of more than 10,000 bytes, so it lives on the heap and
    // not on the stack that the nested reads use.
    auto r = std::make_unique<mnu_reader>();
    // 2.
    if (mnu_find_file(r->path, "korva", false) != 0)
        return 1;
    // 3.
    r->file = open_quietly(r->path);
    if (!r->file) {
        mnu_error(nullptr, "could not open", r->path);
        return 1;
    }
    // 4.
    const int result = mnu_read_lines(r.get(), false);
    // Each include puts its caller's file back, on errors too, so r->file is the main file again
    // here.
    textfile_close(r->file);
    parse_ctx_restore(pc(), &saved_parse);
    return result ? 1 : 0;
}
