/*
 * Records installed packages in a folder's korva.trk and deletes a package's files when it is
 * removed. Adding and removing both build the full new content in next.trk, keep the previous
 * content as backup.trk and then move next.trk into place, so a failure while building leaves
 * korva.trk untouched. Adding copies the old bytes and appends one entry; removing parses the
 * entries and writes back the others. Entries are addressed by position, counted from 1, not by
 * serial, so a removal shifts the later ones. No lock is taken here: the caller must keep other
 * writers out for the whole call.
 */
#include "kernel/programs/net/trk_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/settings/settings_library.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/programs/programs_hooks.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/programs/net/url_download.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/fs.h"

namespace {

// A null or empty folder means the current one. An empty result means the path could not be
// joined, so callers test for it before opening anything.
std::string in_folder(const char *folder, const char *name)
{
    char out[PATH_BUF_SIZE];
    if (path_join(out, folder && folder[0] ? folder : ".", name) != 0) return std::string();
    return out;
}

// Messages of this file are printed at the error level.
int cannot_open(const std::string &path)
{
    file_error_msg(path.c_str(), "could not be opened");
    return 603;
}

int no_space()
{
    disp_kmcl_header();
    err_print("insufficient disk space\n");
    return 699;
}

int rename_failed(const std::string &from, const std::string &to)
{
    err_print("could not rename " + from + " to " + to + "\n");
    return 699;
}

// True on success, the reverse of textline_write.
bool put(textline_reader *w, const std::string &line)
{
    std::string l = line + "\r\n";
    return !textline_write(w, l.data(), static_cast<int>(l.size()));
}

// Treats "\" and "/" as the same character, so "b/Bar.ado" matches "B\bar.ado".
bool same_ignoring_case(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a == '\\' ? '/' : *a, y = *b == '\\' ? '/' : *b;
        if (std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y))) return false;
    }
    // The loop stops at the end of the shorter string; the two match only if both ended there.
    // "ab" against "abc" compares the terminator with "c" and fails.
    return *a == *b;
}

// A recorded path that stays inside the ado folder: relative, and no ".."
// component.
bool safe_recorded_path(const char *path)
{
    if (!path[0] || path[0] == '/' || path[0] == '~' || path_is_url(path)) return false;
    std::string p = path;
    for (char &c : p)
        if (c == '\\') c = '/';
    // Tests whole components, not substrings: "p/../x" yields "p" and then "..", which is refused,
    // while "p/a..b" passes.
    size_t start = 0;
    for (;;) {
        size_t end = p.find('/', start);
        std::string part = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool is_klib(const char *name)
{
    char ext[16];
    file_extension(ext, name, 12);
    return std::strcmp(ext, ".klib") == 0;
}

// Whether the entry written for a package being installed reads back as
// it stands: each file line no longer than a line the reader sees (a cut
// one would name another file at removal), and the whole entry within the
// text pool of one record (else no entry of the file could be listed or
// removed any more).
bool entry_reads_back(const pkg_desc *pkg)
{
    // Bytes one text takes in the pool: the line limit less the two-character prefix such as "S ",
    // plus a terminator. Longer texts are counted as cut, since only file names must survive
    // whole.
    auto stored = [](const char *text) {
        return std::min(std::strlen(text), static_cast<size_t>(PKG_LINE_MAX - 2)) + 1;
    };
    size_t use = stored(pkg->text(pkg->source)) + stored(pkg->text(pkg->name));
    for (int i = 0; i < pkg->n_desc; ++i) use += stored(pkg->text(pkg->desc[i]));
    for (int i = 0; i < pkg->n_files; ++i) {
        if (!pkg->kinds[i]) continue;
        const char *name = pkg->text(pkg->files[i]);
        char sub[16];
        // Length of the subfolder, "/" and name as trk_write_entry writes them with qualify; the 2
        // added below is for the "f " prefix.
        const size_t n = std::strlen(adopath_subdir(name, sub)) + 1 + std::strlen(name);
        if (n + 2 > static_cast<size_t>(PKG_LINE_MAX)) return false;
        use += n + 1;
    }
    return use < static_cast<size_t>(PKG_POOL_SIZE);
}

}  // namespace

bool trk_open(textline_reader *reader, const char *folder)
{
    std::string path = in_folder(folder, "korva.trk");
    return path.empty() || textline_open(reader, path.c_str(), TEXTLINE_READ, 0);
}

// The counter is padded to eight digits, so 7 gives "* 00000007". trk_copy_bump relies on that
// ten-byte start to replace the counter without moving the rest.
int trk_write_header(const char *path, int serial)
{
    textline_reader w;
    if (textline_open(&w, path, TEXTLINE_WRITE, 0)) return cannot_open(path);
    char first[32];
    std::snprintf(first, sizeof first, "* %08d", serial);
    bool ok = put(&w, first) && put(&w, "*! version 1.0.0") && put(&w, "* Do not erase or edit this file") &&
              put(&w, "* It is used by Korva to track the ado and help") && put(&w, "* files you have installed.") &&
              put(&w, "");
    // The close comes first in the expression so that the writer is closed even after a failed
    // line.
    ok = !textline_close(&w) && ok;
    return ok ? 0 : no_space();
}

void trk_write_entry(textline_reader *w, const pkg_desc *pkg, bool qualify)
{
    put(w, std::string("S ") + pkg->text(pkg->source));
    put(w, std::string("N ") + pkg->text(pkg->name));
    put(w, std::string("D ") + pkg->date);
    put(w, "U " + std::to_string(pkg->serial));
    for (int i = 0; i < pkg->n_desc; ++i) put(w, std::string("d ") + pkg->text(pkg->desc[i]));
    for (int i = 0; i < pkg->n_files; ++i) {
        // Files of kind 0 are ancillary and are not recorded.
        if (!pkg->kinds[i]) continue;
        const char *name = pkg->text(pkg->files[i]);
        std::string line = "f ";
        // Entries read back from korva.trk already carry the subfolder in their names; qualifying
        // them again would write "b/b/bar.ado".
        if (qualify) {
            char sub[16];
            line += adopath_subdir(name, sub);
            line += "/";
        }
        put(w, line + name);
    }
    put(w, "e");
}

// Only the first ten bytes are rewritten; the rest, from the end of line one onwards, is copied
// byte for byte, so existing entries are not reparsed.
int trk_copy_bump(const char *trk_path, const char *next_path, int *serial)
{
    char in_name[PATH_BUF_SIZE], out_name[PATH_BUF_SIZE];
    std::snprintf(in_name, sizeof in_name, "%s", trk_path);
    std::snprintf(out_name, sizeof out_name, "%s", next_path);
    int in = file_open(in_name, FOPEN_UNUSED400);
    if (in < 0) return -in;
    int out = file_open(out_name, FOPEN_WRITE);
    if (out < 0) {
        file_close(in);
        return -out;
    }
    // Closes both files and removes the partial copy. Where the code comes from a message function
    // instead, the argument is 0 and the result is ignored.
    auto fail = [&](int rc) {
        file_close(in);
        file_close(out);
        file_unlink(next_path);
        return rc;
    };
    char head[11] = {};
    int n = fd_read_all(in, head, 10);
    const std::string digits = n == 10 ? text_trim(std::string_view(head + 2, 8)) : std::string();
    // The counter must be unsigned and below 99999999, because one more would need nine digits and
    // overflow the ten-byte field. "* 00000041" passes and becomes "* 00000042".
    if (n != 10 || digits.empty() || int_text_check(digits.c_str()) != 0 || digits[0] == '-' || digits[0] == '+' ||
        std::atol(digits.c_str()) >= 99999999) {
        fail(0);
        return cannot_open(trk_path);
    }
    *serial = std::atoi(digits.c_str()) + 1;
    char first[16];
    std::snprintf(first, sizeof first, "* %08d", *serial);
    if (fd_write_all(out, first, 10) != 10) {
        fail(0);
        return no_space();
    }
    char block[1024];
    // 1024 less the ten bytes already read, so later reads start at multiples of 1024.
    int want = 1014;
    for (;;) {
        int got = fd_read_all(in, block, want);
        if (got == 0) break;
        if (got < 0) {
            fail(0);
            return cannot_open(trk_path);
        }
        if (fd_write_all(out, block, got) != got) {
            fail(0);
            return no_space();
        }
        want = 1024;
        if (interp_poll_break(winpoll.pollrate[0])) return fail(1);
    }
    file_close(in);
    // The result of the close matters: a delayed write error may show up only here, and next.trk
    // would then be incomplete.
    if (close(out) != 0) {
        file_unlink(next_path);
        return no_space();
    }
    return 0;
}

int trk_add_entry(const char *folder, pkg_desc *pkg)
{
    const std::string trk = in_folder(folder, "korva.trk"), next = in_folder(folder, "next.trk"),
                      backup = in_folder(folder, "backup.trk");
    if (trk.empty() || next.empty() || backup.empty()) return cannot_open(folder);
    // Checked before any file is touched, so a refused package leaves the folder as it was.
    if (!entry_reads_back(pkg)) return err_report(640);
    file_unlink(next.c_str());
    textline_reader r;
    const bool old_exists = !textline_open(&r, trk.c_str(), TEXTLINE_READ, 0);
    int serial = 1;
    if (!old_exists) {
        if (int rc = trk_write_header(next.c_str(), 1)) return rc;
    } else {
        textline_close(&r);
        if (int rc = trk_copy_bump(trk.c_str(), next.c_str(), &serial)) return rc;
    }
    // Must be set before the entry is written, as its "U" line takes the serial from pkg.
    pkg->serial = serial;
    textline_reader w;
    if (textline_open(&w, next.c_str(), TEXTLINE_APPEND, 0)) return cannot_open(trk);
    trk_write_entry(&w, pkg, true);
    if (textline_close(&w)) {
        file_unlink(next.c_str());
        return cannot_open(next);
    }
    if (old_exists) {
        file_unlink(backup.c_str());
        if (file_move(trk.c_str(), backup.c_str(), true)) return rename_failed(trk, backup);
    }
    // Moved without replace: a korva.trk that exists but could not be opened was taken as absent
    // above, and this makes the move fail instead of overwriting it.
    if (file_move(next.c_str(), trk.c_str(), false)) {
        int rc = rename_failed(next, trk);
        if (old_exists) file_move(backup.c_str(), trk.c_str(), false);
        return rc;
    }
    return 0;
}

// Scans the whole tracking file on each call. Any read error counts as shared, so that in doubt
// the file is kept.
int trk_file_shared(const char *folder, const char *file, int entry)
{
    const std::string path = in_folder(folder, file);
    if (path.empty() || !plat_file_opens(path.c_str())) return -2;
    textline_reader r;
    if (trk_open(&r, folder)) return -1;
    pkg_desc other;
    int result = 0;
    for (int number = 1;; ++number) {
        int rc = pkg_read(&other, &r, PKG_MODE_TRACKING);
        if (rc > 0) {
            result = -1;
            break;
        }
        if (number != entry)
            for (int i = 0; i < other.n_files; ++i)
                if (same_ignoring_case(other.text(other.files[i]), file)) result = -1;
        // A negative code marks the end of the file, but the record read with it may be the last
        // entry, so it is compared before the loop ends.
        if (rc < 0 || result) break;
    }
    textline_close(&r);
    return result;
}

int trk_remove_entry(const pkg_desc *pkg, const char *folder)
{
    // Programs and Java classes of the package are loaded afresh when next
    // used.
    program_drop_unused();
    programs_java_discard();
    // All answers are collected before the first deletion. A path refused by safe_recorded_path
    // gets -1, so its file stays although its entry goes.
    int shared[PKG_FILES_MAX];
    for (int i = 0; i < pkg->n_files; ++i) {
        const char *f = pkg->text(pkg->files[i]);
        shared[i] = safe_recorded_path(f) ? trk_file_shared(folder, f, pkg->entry) : -1;
    }
    bool klib = false;
    for (int i = 0; i < pkg->n_files; ++i) {
        if (shared[i] != 0) continue;
        const char *f = pkg->text(pkg->files[i]);
        const std::string path = in_folder(folder, f);
        if (!path.empty() && file_unlink(path.c_str()) == 0 && is_klib(f)) klib = true;
    }
    // Run once, after the deletions, and only if a library file was really removed.
    if (klib) settings_kavu_library_index();
    const std::string trk = in_folder(folder, "korva.trk"), next = in_folder(folder, "next.trk"),
                      backup = in_folder(folder, "backup.trk");
    // The package's files are gone by now. If a later step fails the entry stays listed, and a
    // repeated removal gets -2 for those files and goes on to this rewrite.
    file_unlink(next.c_str());
    textline_reader r;
    if (trk_open(&r, folder)) {
        err_print("tracking file unexpectedly missing\n");
        return 601;
    }
    char first[PKG_LINE_MAX + 1];
    // Removal carries the counter over without raising it. Fewer than ten digits always fit an
    // int; an unreadable first line falls back to 1.
    int serial = 1;
    if (textline_read_nonblank(&r, first, sizeof first) > 0 && std::strncmp(first, "* ", 2) == 0) {
        const std::string d = text_trim(first + 2);
        if (!d.empty() && d.size() < 10 && int_text_check(d.c_str()) == 0) serial = std::atoi(d.c_str());
    }
    textline_close(&r);
    if (int rc = trk_write_header(next.c_str(), serial)) return rc;
    textline_reader w;
    const bool w_failed = textline_open(&w, next.c_str(), TEXTLINE_APPEND, 0);
    if (textline_open(&r, trk.c_str(), TEXTLINE_READ, 0)) {
        if (!w_failed) textline_close(&w);
        file_unlink(next.c_str());
        return cannot_open(trk);
    }
    pkg_desc entry;
    bool write_failed = w_failed;
    int read_rc = 0;
    for (int number = 1;; ++number) {
        int rc = pkg_read(&entry, &r, PKG_MODE_TRACKING);
        if (rc > 0) {
            read_rc = rc;
            break;
        }
        // The end of the file ends the last entry; an empty one is no entry.
        bool any = rc == 0 || entry.source >= 0 || entry.name >= 0 || entry.n_files > 0 || entry.n_desc > 0;
        // Numbers run as in trk_file_shared, so the entry skipped here is the one whose files were
        // judged there.
        if (any && number != pkg->entry && !w_failed) trk_write_entry(&w, &entry, false);
        if (rc < 0) break;
    }
    textline_close(&r);
    if (!w_failed && textline_close(&w)) write_failed = true;
    if (read_rc) {
        file_unlink(next.c_str());
        return read_rc;
    }
    if (write_failed) {
        file_unlink(next.c_str());
        return cannot_open(next);
    }
    file_unlink(backup.c_str());
    // A copy, not a move, so korva.trk stays in place until the backup is complete.
    if (file_copy_local(trk.c_str(), backup.c_str(), FOPEN_QUIET)) return rename_failed(trk, backup);
    // The move below fails if its destination exists, so the old file has to go first; if the move
    // still fails, the backup is put back.
    file_unlink(trk.c_str());
    if (file_move(next.c_str(), trk.c_str(), false)) {
        int rc = rename_failed(next, trk);
        file_move(backup.c_str(), trk.c_str(), false);
        return rc;
    }
    return 0;
}

int file_move(const char *source, const char *destination, bool replace)
{
    if (replace) return rename(source, destination) == 0 ? 0 : 699;
    // A link fails when the destination exists, so nothing is replaced.
    if (link(source, destination) != 0) {
        if (errno == EEXIST) return 699;
        // A file system without hard links: move only when nothing is there.
        if (access(destination, F_OK) == 0 || rename(source, destination) != 0) return 699;
        return 0;
    }
    // Until this call both names refer to the same file, so the content is never without a name.
    unlink(source);
    return 0;
}
