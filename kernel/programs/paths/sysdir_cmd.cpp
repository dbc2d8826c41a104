// sysdir: lists the system folders, or sets one of them (the installation
// folder KORVA may not be reset).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/commands.h"
#include "kernel/interp/core/files/adopath.h"

namespace {

constexpr size_t SYSDIR_SET_LIMIT = 5286;

void list_one(const char *word, const std::string &folder)
{
    char label[16];
    std::snprintf(label, sizeof label, "%8s:", word);
    uint8_t saved = interp.output_level;
    interp.output_level = 1;
    disp_text(label);
    disp_text("  ");
    interp.output_level = 0;
    disp_text(folder.c_str());
    disp_newline();
    interp.output_level = saved;
}

// A word sysdir set accepts: a name of at most 32 characters without the
// special characters, quote marks, tilde or period.
bool sysdir_word_ok(const char *w)
{
    if (!name_fits_width(w, 32)) return false;
    static const char bad[] = "\\!@#$%^&*()-+=[]{}:;,<>?/|\"'`~.";
    return std::strpbrk(w, bad) == nullptr;
}

// The line of a refused setting, at output level 3; 198.
int refused(const char *why)
{
    uint8_t saved = interp.output_level;
    interp.output_level = 3;
    disp_text(why);
    disp_newline();
    interp.output_level = saved;
    return 198;
}

int sysdir_set()
{
    std::string word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (word.empty()) return err_nothing_found_name("");
    if (!sysdir_word_ok(word.c_str())) return err_name_msg(1, word.c_str());
    // The folder is a file name: "/", "~", "-" and "." belong to it, so it
    // is read with the file names' separators, not the command word's.
    std::string folder = tok_next(&interp.parse, TOK_SEP_STRING);
    if (!folder.empty() && folder[0] == '"') folder.erase(0, 1);
    if (folder.empty()) return err_report(198);
    if (folder.size() > SYSDIR_SET_LIMIT) return refused("directory name too long");
    if (folder.back() != '/') {
        folder += '/';
        if (folder.size() > SYSDIR_SET_LIMIT) return refused("directory name too long");
    }
    if (tok_next(&interp.parse, TOK_SEP_STRING)[0]) return err_report(198);
    if (word == "KORVA") return refused("may not reset KORVA directory");
    std::string *dir = sysdir_of_word(word.c_str());
    if (!dir) return err_name_msg(5, word.c_str());
    *dir = folder;
    return 0;
}

}  // namespace

int cmd_sysdir(int)
{
    std::string sub = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (sub.empty() || sub == "l" || sub == "li" || sub == "lis" || sub == "list") {
        if (!sub.empty() && tok_next(&interp.parse, TOK_SEP_COMMAND)[0]) return err_report(198);
        list_one("KORVA", sysdirs.korva);
        list_one("BASE", sysdirs.base);
        list_one("SITE", sysdirs.site);
        list_one("PLUS", sysdirs.plus);
        list_one("PERSONAL", sysdirs.personal);
        list_one("OLDPLACE", sysdirs.oldplace);
        return interp.break_flag;
    }
    if (sub == "set") return sysdir_set();
    return err_report(198);
}
