// The recent-files lists, kept in the settings file: one section per list
// holding the values "0" to "19", each a path in double quotes, most recent
// first. Adding a path moves it to the front when it is already listed.
#include "kernel/winhost/window/recent_files.h"

#include <cstring>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/winhost/commands.h"
#include "platform/settings_store.h"

namespace {

// Only text is folded, and only the letters A to Z, so tail must be given in lower case.
bool ends_with_nocase(const std::string &text, const char *tail)
{
    const size_t n = std::strlen(tail);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

// Puts path first in one list, dropping an earlier entry of the same path
// and anything past the last slot.
void list_add(const char *key, const std::string &path)
{
    std::string entries[RECENT_FILES_MAX];
    int n = 0;
    recent_files_read(key, entries, &n);
    // A path that is already first leaves the list as it is, which saves rewriting the settings.
    if (n > 0 && entries[0] == path) return;
    std::vector<std::string> kept{path};
    // The new path already takes one place, so a full list loses its last entry. Adding c to a, b,
    // c gives c, a, b. The comparison is exact, so paths that differ only in case are separate
    // entries.
    for (int i = 0; i < n && static_cast<int>(kept.size()) < RECENT_FILES_MAX; ++i)
        if (entries[i] != path) kept.push_back(entries[i]);
    recent_files_write(key, kept.data(), static_cast<int>(kept.size()));
}

}  // namespace

void recent_files_read(const char *key, std::string out[RECENT_FILES_MAX], int *count)
{
    *count = 0;
    for (int i = 0; i < RECENT_FILES_MAX; ++i) {
        std::string value;
        // A missing slot is passed over and does not end the list: with only "0" and "2" present,
        // the two entries come out next to each other and the count is 2.
        if (settings_get(key, std::to_string(i).c_str(), value) != 0) continue;
        // The quotes go only as a pair. The size test keeps a value of one lone quote mark from
        // being taken for both.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (!value.empty()) out[(*count)++] = value;
    }
}

int recent_files_write(const char *key, const std::string *entries, int count)
{
    // The old section goes first, so that a shorter list leaves no old slots behind. If a later
    // write fails, the entries written before it remain.
    if (int rc = settings_delete(key, nullptr)) return rc;
    int slot = 0;
    for (int i = 0; i < count && slot < RECENT_FILES_MAX; ++i) {
        if (entries[i].empty()) continue;
        // slot moves on only for entries that are written, so skipped ones leave no gap in the
        // numbering.
        const std::string value = "\"" + entries[i] + "\"";
        if (int rc = settings_set(key, std::to_string(slot++).c_str(), value.c_str())) return rc;
    }
    return 0;
}

bool recent_file_is_tmp(const std::string &path)
{
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    const char *space = " \t\n\r\v\f";
    const std::string tail = path.substr(dot);
    const size_t b = tail.find_first_not_of(space);
    const size_t e = tail.find_last_not_of(space);
    if (b == std::string::npos) return false;
    const std::string ext = tail.substr(b, e - b + 1);
    // Four characters ending in .tmp can only be .tmp itself. So "a.TMP " is temporary, while
    // "a.tmp.dta" and "/x.tmp/data" are not, the last because its text after the dot runs on
    // through the file name.
    return ext.size() == 4 && ends_with_nocase(ext, ".tmp");
}

void recent_file_note(const char *path, int rlevel)
{
    if (ksettings.batch_mode != 0) return;
    if (rlevel == -2) return;
    // With level 0 a file opened at the prompt is recorded and one opened by a do-file at depth 1
    // is not; level 1 admits both. A running program blocks every level from 0 up.
    if (rlevel >= 0 && (interp.from_program || interp.do_depth > rlevel)) return;
    std::vector<char> src(path, path + std::strlen(path) + 1);
    std::vector<char> dst(PATH_BUF_SIZE);
    // The display form is what gets tested, compared and stored, so duplicates are found among
    // paths written in the same way.
    path_display_form(dst.data(), src.data());
    const std::string shown = dst.data();
    if (shown.empty() || recent_file_is_tmp(shown)) return;
    // Every recorded file enters the general list; a dataset or a diagram enters its own list as
    // well.
    list_add(RECENT_FILES_KEY, shown);
    if (ends_with_nocase(shown, ".dta")) list_add(RECENT_DATASETS_KEY, shown);
    else if (ends_with_nocase(shown, ".krsem")) list_add(RECENT_DIAGRAMS_KEY, shown);
}

int recent_files_cmd()
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    std::vector<char> path(PATH_BUF_SIZE);
    if (int rc = tok_next_string(pc, path.data())) return err_report(rc);
    // These settings must be in place before syntax_parse, which reads the rest of the line by
    // them: after the path only options may follow.
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    // No option check follows: other options and a malformed level are
    // passed over (the level then counts as 0).
    const int rlevel = opt_int_arg(pc, ctx, "rlevel", 4, 0);
    // The command also succeeds when the level or the kind of file keeps the path out of the
    // lists.
    recent_file_note(path.data(), rlevel);
    return 0;
}

