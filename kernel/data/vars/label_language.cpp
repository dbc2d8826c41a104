// The label language command: lists the languages of the dataset, creates,
// renames and deletes them, and switches the current one; the languages
// themselves are kept by kernel/data/store/label_lang.h.
#include "kernel/data/vars/label_language.h"

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/label_lang.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/vars/label_cmds.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"

namespace {

// Carries out the label language command. label_language reads a name and options from the global
// command line, checks the combination, and hands over to one worker that lists, creates, deletes,
// renames or switches. The workers share one arrangement: the current language's labels are the
// live ones in the dataset, while another language's labels wait in a saved copy under its name.
// Changing language therefore means saving the live labels first, then restoring or emptying them,
// and only then recording the new current name.
constexpr uint8_t LEVEL_RESULT = 0;
constexpr uint8_t LEVEL_TEXT = 1;

// Plain text (braces escaped) and raw KMCL in the style of a level.
void say(uint8_t level, const std::string &text)
{
    interp.output_level = level;
    disp_text(text.c_str());
}
void kmcl(uint8_t level, const std::string &text)
{
    interp.output_level = level;
    disp_set_style();
    disp_kmcl(text.c_str());
}

// Gives 0 when there is no name table, so a loop from 1 to this count does not touch the label
// slots of an empty dataset.
uint32_t var_count() { return dsa_sys.mirror.nam ? dsa_sys.mirror.K : 0; }
// Variables count from 1 while slots count from 0: variable 3 starts 2 * DSA_LBL_SLOT bytes in.
// Passing 0 would wrap around, and widening before the multiplication keeps the offset from
// overflowing 32 bits.
char *lbl_slot(uint32_t v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }

// "(language NAME now current language)"
void label_language_note(const std::string &name)
{
    say(LEVEL_TEXT, "(language ");
    say(LEVEL_RESULT, name);
    say(LEVEL_TEXT, " now current language)\n");
}

// Hands the code back so that a failed check can print its message and leave the caller in a
// single return statement.
int lang_error(const std::string &text, int code)
{
    err_print(text);
    return code;
}

}  // namespace

int label_language_list()
{
    ret_clear();
    std::string current = lang_current();
    std::vector<std::string> names = lang_list_sorted();

    kmcl(LEVEL_TEXT, "\n");
    kmcl(LEVEL_TEXT, "{title:Language for variable and value labels}\n");
    kmcl(LEVEL_TEXT, "\n");
    // An empty list is treated like a single language, with the current name shown in its place; k
    // is still stored as 0 then.
    if (names.size() <= 1) {
        kmcl(LEVEL_TEXT, "{p 4 4 2}\n");
        kmcl(LEVEL_TEXT, "In this dataset, value and variable labels\n");
        kmcl(LEVEL_TEXT, "have been defined in only one\n");
        kmcl(LEVEL_TEXT, "language:  ");
        say(LEVEL_RESULT, names.empty() ? current : names[0]);
        kmcl(LEVEL_TEXT, "\n");
        kmcl(LEVEL_TEXT, "{p_end}\n");
        kmcl(LEVEL_TEXT, "\n");
    } else {
        kmcl(LEVEL_TEXT, "    Available languages:\n");
        for (const std::string &n : names) {
            say(LEVEL_RESULT, "            " + n + "\n");
            // A break ends the report here with the old stored results already cleared and none of
            // the new ones set.
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        }
        kmcl(LEVEL_TEXT, "\n");
        kmcl(LEVEL_TEXT, "{col 5}Currently set is:{col 37}");
        say(LEVEL_RESULT, ". label language " + current + "\n");
        kmcl(LEVEL_TEXT, "\n");
        kmcl(LEVEL_TEXT, "{col 5}To select different language:{col 37}");
        // Goes through kmcl rather than say because the {it:} directive must be rendered; say
        // would print its braces literally.
        kmcl(LEVEL_RESULT, ". label language <{it:name}>\n");
        kmcl(LEVEL_TEXT, "\n");
    }
    kmcl(LEVEL_TEXT, "{col 5}To create new language:{col 37}");
    kmcl(LEVEL_RESULT, ". label language <{it:name}>, new\n");
    kmcl(LEVEL_TEXT, "{col 5}To rename current language:{col 37}");
    kmcl(LEVEL_RESULT, ". label language <{it:name}>, rename\n");

    ret_set_scalar("k", static_cast<double>(names.size()), RESULT_VISIBLE);
    if (!current.empty()) ret_set_macro("language", current.c_str(), RESULT_VISIBLE);
    ret_set_macro("languages", lang_list_text(names).c_str(), RESULT_VISIBLE);
    return 0;
}

namespace {

int language_new(const std::string &name, bool copy)
{
    if (lang_exists(name)) return lang_error("language " + name + " already exists\n", 110);
    // Adding to the list comes before any label is touched, so a full list ends the command with
    // the live labels as they were.
    if (lang_list_add(name)) return lang_error("cannot create new language; too many languages\n", 1000);
    // The live labels must be stored under the old language before the loop below empties them, or
    // they would be lost.
    lang_save_current(lang_current());
    lang_clear_saved(name);
    lang_set_current(name);
    // With copy the live labels simply stay in place, so the new language starts out with the same
    // texts as the one just saved.
    if (!copy) {
        for (uint32_t v = 1; v <= var_count(); ++v) {
            var_label_set(static_cast<int>(v), "", nullptr);
            // Only the variable's link to its value-label set is emptied; the sets themselves are
            // not touched here.
            lbl_slot(v)[0] = '\0';
            label_counter_advance();
        }
        vlname_counter_advance();
        interp.data_label[0] = '\0';
    }
    label_language_note(name);
    return 0;
}

int language_delete(const std::string &name)
{
    if (!lang_exists(name)) return lang_error("language " + name + " not defined\n", 111);
    // Deleting the current language needs a successor first, whose saved labels replace the live
    // ones. The deleted language's live labels are overwritten without being saved. Deleting any
    // other language leaves the live labels alone.
    if (name == lang_current()) {
        std::string other;
        if (lang_other(other, name) != 0)
            return lang_error("language " + name + " is the only language defined; it may not be deleted\n", 119);
        lang_restore(other);
        // Once restored, the successor's labels are live, so its saved copy is dropped rather than
        // left to go stale.
        lang_clear_saved(other);
        lang_set_current(other);
        label_language_note(other);
    }
    lang_list_remove(name);
    lang_clear_saved(name);
    return 0;
}

// Only the list entry and the current name change; the live labels already belong to the current
// language and need no saving or restoring. Giving the current name again ends with 110, since
// that language exists.
int language_rename(const std::string &name)
{
    if (lang_exists(name)) return lang_error("language " + name + " already exists\n", 110);
    std::string old_name = lang_current();
    lang_list_rename(old_name, name);
    lang_set_current(name);
    lang_clear_saved(name);
    say(LEVEL_TEXT, "(language ");
    say(LEVEL_RESULT, old_name);
    say(LEVEL_TEXT, " renamed ");
    say(LEVEL_RESULT, name);
    say(LEVEL_TEXT, ")\n");
    return 0;
}

int language_switch(const std::string &name)
{
    std::string current = lang_current();
    if (name == current) {
        say(LEVEL_TEXT, "(");
        say(LEVEL_RESULT, name);
        say(LEVEL_TEXT, " already current language)\n");
        return 0;
    }
    if (!lang_exists(name)) return lang_error("language " + name + " not defined\n", 111);
    // Saving has to precede the restore, which overwrites the live labels.
    lang_save_current(current);
    lang_restore(name);
    lang_clear_saved(name);
    lang_set_current(name);
    return 0;
}

}  // namespace

int label_language()
{
    parse_ctx *pc = &interp.parse;
    std::string name = tok_next(pc, TOK_SEP_COMMAND);
    if (name == ",") {
        // The comma goes back to the input so that the option parser sees it; "label language,
        // new" thus arrives with an empty name and is refused below.
        tok_push_back(pc);
        name.clear();
    }
    if (!name.empty() && lang_name_check(name.c_str(), true) != 0) return 198;
    if (int rc = label_parse_options(false)) return rc;
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    bool is_rename = opt_find(&tok, sc, "rename", 3, false) > 0;
    bool is_new = opt_find(&tok, sc, "new", 3, false) > 0;
    bool is_copy = opt_find(&tok, sc, "copy", 4, false) > 0;
    bool is_delete = opt_find(&tok, sc, "delete", 6, false) > 0;
    // Has to follow the lookups above, since it reports options that none of them has claimed.
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (name.empty()) {
        // The options act on a named language only.
        if (is_rename || is_new || is_copy || is_delete) return err_report(198);
        return label_language_list();
    }
    // copy is left out of the sum because it modifies new: "new copy" gives 1 and passes, "new
    // delete" gives 2 and is refused.
    if (int(is_delete) + int(is_new) + int(is_rename) > 1) {
        err_print("options -delete-, -new-, and -rename- may be not be combined\n");
        return 198;
    }
    if (is_copy && !is_new) {
        err_print("option -copy- may only be specified with option -new-\n");
        return 198;
    }
    if (is_new) return language_new(name, is_copy);
    if (is_delete) return language_delete(name);
    if (is_rename) return language_rename(name);
    return language_switch(name);
}
