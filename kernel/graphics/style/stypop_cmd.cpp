// The stypop command: builds and drops style catalogues, and finds the
// file of one style along the system folders.
#include "kernel/graphics/style/stypop_cmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/stored_results.h"
#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/graphics/style/style_catalogue.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/paths/install_utils.h"
#include "kernel/interp/core/files/path_rules.h"
#include "platform/fs.h"

namespace {

// The next word (at most 128 bytes, a quoted text without its quote):
// false when absent or too long.
bool read_word(parse_ctx *pc, std::string *out)
{
    // The length is tested after the opening quote is dropped, so a quoted word may hold 128 bytes
    // of its own text. A lone quote leaves nothing and counts as absent. out is written only on
    // success.
    std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (!w.empty() && w[0] == '"') w.erase(0, 1);
    if (w.empty() || w.size() > 128) return false;
    *out = w;
    return true;
}

// Consumes a token to look, so it must be the last reading step of a subcommand.
bool at_end(parse_ctx *pc) { return *tok_next(pc, TOK_SEP_COMMAND) == '\0'; }

// The optional extension into style_ext; 0 or 198.
int stypop_parse_ext(parse_ctx *pc)
{
    // The position is kept so that a missing extension leaves the parser where it was, and the
    // caller's at_end then reads the same end of command. In that case style_ext keeps the
    // ".style" that cmd_stypop put there.
    char *before = pc->position;
    std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w.empty()) {
        pc->position = before;
        return 0;
    }
    if (w[0] == '"') w.erase(0, 1);
    if (w.size() > 128) return err_report(198);
    style_ext = w;
    return 0;
}

// Zero from dir_check_writable is the good answer, hence the comparison.
bool writable(const std::string &folder) { return dir_check_writable(folder.c_str(), 0) == 0; }

// Only a regular file is a style file; the probe never waits on a FIFO.
bool can_open(const std::string &path)
{
    const int fd = plat_open_regular(path.c_str());
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Joins first and expands "~" afterwards, in place, so the result can be opened directly.
std::string joined(const std::string &folder, const std::string &file)
{
    char buf[PATH_BUF_SIZE];
    path_join(buf, folder.c_str(), file.c_str());
    path_expand_home(buf, 0);
    return buf;
}

// Looks for file in folder itself, then in the subfolder adopath_subdir gives for that file name.
// Returns 0 when neither has it, 1 when it exists, and 3 when the folder that holds it can also be
// written. On 0 path still holds the last place tried, so callers go by the result and not by
// path.
int style_file_probe(const std::string &folder, const std::string &file, std::string *path)
{
    *path = joined(folder, file);
    // holder follows the folder the file was really found in, because the write test below is made
    // on that folder and not on the file.
    std::string holder = folder;
    if (!can_open(*path)) {
        char sub[PATH_BUF_SIZE];
        adopath_subdir(file.c_str(), sub);
        holder = joined(folder, sub);
        *path = joined(holder, file);
        if (!can_open(*path)) return 0;
    }
    char h[PATH_BUF_SIZE];
    std::snprintf(h, sizeof h, "%s", holder.c_str());
    // When the file was found at the first try, holder is still the folder as given and may begin
    // with "~"; only the subfolder branch has been through joined.
    path_expand_home(h, 0);
    return 1 | (writable(h) ? 2 : 0);
}

std::string sysdir(const char *word)
{
    // sysdir_expand rewrites its argument in place, so the word is copied to a buffer large enough
    // for a full path.
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", word);
    sysdir_expand(buf);
    return buf;
}

int stypop_stylefile(parse_ctx *pc)
{
    std::string kind, name;
    if (!read_word(pc, &kind) || !read_word(pc, &name)) return err_report(198);
    if (int rc = stypop_parse_ext(pc)) return rc;
    if (!at_end(pc)) return err_report(198);
    char path[PATH_BUF_SIZE];
    // The extension must be parsed by now, since style_file_locate builds the file name from the
    // global style_ext. A result of 2 gives exists 0 and updateable 1, with filename naming a file
    // that could be created.
    const int flags = style_file_locate(kind.c_str(), name.c_str(), path);
    ret_clear();
    ret_set_scalar("exists", (flags & 1) ? 1 : 0, -1);
    ret_set_scalar("updateable", (flags & 2) ? 1 : 0, -1);
    if (path[0]) ret_set_macro("filename", path, RESULT_VISIBLE);
    return 0;
}

}  // namespace

int style_file_locate(const char *kind, const char *name, char *path)
{
    // Kind "scheme", name "s1" and extension ".style" give "scheme-s1.style".
    const std::string file = std::string(kind) + "-" + name + style_ext;
    std::string p;
    // These two folders come first and hide a file of the same name further on. The result is 1
    // whatever the probe said about writing, so a style found here is reported as not updateable.
    for (const char *w : {"UPDATES", "BASE"})
        if (style_file_probe(sysdir(w), file, &p)) {
            std::snprintf(path, PATH_BUF_SIZE, "%s", p.c_str());
            return 1;
        }
    // The order decides which of several files with one name is used. The current folder is passed
    // as it is, the other words go through sysdir.
    for (const char *w : {"SITE", ".", "PERSONAL", "PLUS", "OLDPLACE"}) {
        const std::string folder = std::strcmp(w, ".") == 0 ? std::string(".") : sysdir(w);
        if (const int r = style_file_probe(folder, file, &p)) {
            std::snprintf(path, PATH_BUF_SIZE, "%s", p.c_str());
            return r;
        }
    }
    // No folder has the file: the answer becomes the path it would have in PERSONAL, provided that
    // folder can be written or made.
    char personal[PATH_BUF_SIZE];
    std::snprintf(personal, sizeof personal, "%s", sysdir("PERSONAL").c_str());
    path_expand_home(personal, 0);
    if (!writable(personal)) {
        // The folder is made with the platform's mkdir, so that its owner
        // can enter it (0777 under the umask).
        std::string dir = personal;
        // The trailing separator is cut before the mkdir, except when the whole path is one
        // character such as "/".
        if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
        ustr_mkdir(dir.c_str());
        // The folder is tested again instead of relying on the mkdir call; if it still cannot be
        // written, path is emptied and stypop_stylefile stores no filename.
        if (!writable(personal)) {
            path[0] = '\0';
            return 0;
        }
    }
    path_join(path, personal, file.c_str());
    return 2;
}

int cmd_stypop(int)
{
    parse_ctx *pc = &interp.parse;
    // style_ext is global and keeps the extension of an earlier command, so it is set back before
    // any subcommand reads its own.
    style_ext = ".style";
    const std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (w.empty()) return err_report(198);
    // Accepts "pop" up to the full "populate"; the size limits stop shorter words and words that
    // run on past the name.
    if (w.size() >= 3 && w.size() <= 8 && std::strncmp("populate", w.c_str(), w.size()) == 0) {
        std::string object, kind;
        if (!read_word(pc, &object) || !read_word(pc, &kind)) return err_report(198);
        if (int rc = stypop_parse_ext(pc)) return rc;
        if (!at_end(pc)) return err_report(198);
        style_files_load(object.c_str(), kind.c_str());
    } else if (w == "clear") {
        std::string object;
        if (!read_word(pc, &object) || !at_end(pc)) return err_report(198);
        style_object_drop(object.c_str());
        // A catalogue is two objects, the names and the labels, and both have to go together.
        style_object_drop(style_label_object(object.c_str()).c_str());
    } else if (w == "stylefile") {
        if (int rc = stypop_stylefile(pc)) return rc;
    } else {
        err_print("stypop:  unrecognized subcmd " + w + "\n");
        return 198;
    }
    return interp_break_code();
}
