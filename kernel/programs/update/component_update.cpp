#include "kernel/programs/update/component_update.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/programs/programs_hooks.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/paths/install_utils.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/files/textline_reader.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/programs/update/update_files.h"
#include "kernel/programs/update/update_site.h"
#include "kernel/programs/net/url_download.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/fs.h"

namespace {

// What sets the three members apart.
struct member_info {
    const char *noun;          // in the messages: "ado", "documentation", "utility"
    const char *temp_name;     // folder of the temporary area
    const char *site_folder;   // folder below the site's update folder
    const char *not_recorded;  // the message when the level cannot be recorded after installing
};

const member_info members[3] = {
    {"ado", "ado", "ado", "ado update installed but could not rewrite date-tracking file\n"},
    {"documentation", "docs", "docs", "documentation files installed but could not rewrite date-tracking file\n"},
    {"utility", "utilities", "utilities", "utilities update installed but could not rewrite date-tracking file\n"},
};

struct entry {
    std::string source, name, file;
    bool archive = false;
};

std::string noun_files(update_component c) { return std::string(members[c].noun) + " files"; }

std::string site_folder(update_component c, const std::string &class_word)
{
    std::string f = update_folder_join(update_state.folder, members[c].site_folder);
    if (c == COMP_UTILITIES) f = update_folder_join(f, class_word);
    return f;
}

std::string site_date(update_component c, const std::string &class_word)
{
    switch (c) {
    case COMP_ADO: return update_date_site_ado();
    case COMP_DOCS: return update_date_site_docs();
    default: return update_date_site_utility(class_word);
    }
}

std::string installed_date(update_component c, const std::string &target)
{
    if (c == COMP_ADO) return update_date_base();
    return update_date_file(update_with_slash(target) + UPDATE_DATE_FILE);
}

int ado_level_junk()
{
    disp_newline();
    err_print("The file stating the date (update level) of the base Korva ado-files is\n"
              "missing or could not be opened or contains junk.  This is cause for concern\n"
              "because there is no way that should happen; the file was copied when Korva was\n"
              "installed should never be changed after that.  Either\n\n"
              "    1) you have used -sysdir- during this session to change the directories\n"
              "       where Korva thinks it is installed and have changed them incorrectly;\n"
              "       exit Korva and try again.\n\n"
              "    2) Korva is not installed correctly; fix or reinstall.\n\n"
              "    3) Korva has become corrupted; find out why before reinstalling.\n");
    file_error_msg("", "not found");
    return 601;
}

// The entries of a listing newer than day `after`; a name that could land
// outside its folder stops the stage with 691.
int read_listing(const std::string &path, double after, std::vector<entry> *out)
{
    textline_reader r;
    if (textline_open(&r, path.c_str(), TEXTLINE_READ, 0)) return 9610;
    std::string source, name;
    int rc = 0;
    while (!update_read_dated_line(&r, &source, &name, after)) {
        if (source.empty()) continue;
        for (const std::string *p : {&source, &name}) {
            if (!rc && update_entry_unsafe(*p)) {
                err_print(*p + ": invalid file name in update listing\n");
                rc = 691;
            }
        }
        if (rc) break;
        out->push_back({source, name, std::string(), false});
    }
    textline_close(&r);
    return rc;
}

// Whether a source exists: a web address asked for its headers, a local
// file opened.
bool source_exists(const std::string &src)
{
    if (is_url(src.c_str())) return url_check(src.c_str(), nullptr, 1) == 0;
    return plat_file_opens(src.c_str()) != 0;
}

int probe_source(const std::string &src)
{
    if (is_url(src.c_str())) return url_check(src.c_str(), nullptr, 0);
    if (!plat_file_opens(src.c_str())) return file_error_rc(601, src.c_str());
    return 0;
}

// A new temporary file name, with an extension when given.
int temp_name(std::string *out, const char *ext)
{
    char tmp[PATH_BUF_SIZE];
    if (temp_file_next(tmp) != 0) return file_error_rc(603, tmp);
    *out = std::string(tmp) + ext;
    return 0;
}

// Steps shared by every download: the level already in the temporary
// area, the progress text, the emptied folder. *done when nothing more is
// to do.
int download_start(update_component c, const std::string &t0, const std::string &available, bool verbose, bool *done)
{
    *done = false;
    const std::string have = update_date_file(t0 + UPDATE_DATE_FILE);
    if (update_day(available) <= update_day(have)) {
        if (verbose) update_text(noun_files(c) + " previously downloaded\n\n");
        *done = true;
        return 0;
    }
    if (!verbose) {
        update_text(update_progress("downloading " + noun_files(c) + " ..."));
        disp_flush();
    }
    update_temp_clear(t0);
    if (dir_ensure(t0, nullptr)) return 603;
    return 0;
}

// The listing copy into .contents and the level into the date-tracking
// file: written last, so that a download cut short is fetched again.
int download_finish(update_component c, const std::string &t0, const std::string &listing,
                    const std::string &available, bool verbose)
{
    const std::string contents = t0 + ".contents";
    file_unlink(contents.c_str());
    int rc = url_copy(listing.c_str(), contents.c_str(), FOPEN_QUIET);
    file_unlink(listing.c_str());
    if (rc) return rc;
    if (date_tracking_write(t0, available)) {
        err_print("failed to write date-tracking file\n");
        return 603;
    }
    update_text(verbose ? noun_files(c) + " successfully downloaded\n\n" : std::string("complete\n"));
    disp_flush();
    return 0;
}

int download_ado(const std::string &t0, double installed, const std::string &available, bool verbose)
{
    std::string s = site_folder(COMP_ADO, "");
    bool url = is_url(s.c_str());
    std::string tag;
    for (char ch : available.substr(0, UPDATE_DATE_MAX))
        if (ch != ' ' && ch != '\t') tag += ch;
    if ((s + "/ado_").size() >= 5270) return err_report(691);
    std::string w;
    if (int rc = update_work_folder(&w)) return rc;
    // The bulk archive of the level, when the site has one; else the listed
    // files one by one.
    const std::string archive_name = "ado_" + tag + ".zip";
    const std::string archive = w + archive_name;
    if (url_copy_checked(update_folder_join(s, archive_name).c_str(), archive.c_str(), FOPEN_QUIET) == 0) {
        int rc = update_extract(w, archive, nullptr);
        if (rc) {
            update_work_folder_remove(&w);
            return rc;
        }
        file_unlink(archive.c_str());
        s = w;
        url = false;
    }
    std::string listing;
    int rc = temp_name(&listing, "");
    if (rc == 0) rc = url_copy_checked(update_folder_join(s, "contents").c_str(), listing.c_str(), 0);
    std::vector<entry> entries;
    if (rc == 0) {
        if (verbose) update_text("downloading ado files to temporary area\n");
        rc = read_listing(listing, installed, &entries);
    }
    // The fetch pass, then the placing pass.
    for (size_t i = 0; rc == 0 && i < entries.size(); ++i) {
        entry &e = entries[i];
        if (verbose) update_kmcl("    downloading {hilite:" + kmcl_escape(e.name) + "}\n");
        rc = temp_name(&e.file, "");
        if (rc == 0)
            rc = url_copy_checked(update_folder_join(s, update_url_escape(e.source, url)).c_str(), e.file.c_str(), 0);
        win_poll(winpoll.pollrate[0]);
        if (rc == 0 && interp.break_flag) rc = 1;
    }
    if (rc == 0 && verbose) update_text("    examining files\n");
    for (size_t i = 0; rc == 0 && i < entries.size(); ++i) {
        rc = update_place_file(entries[i].file, t0 + entries[i].name);
        file_unlink(entries[i].file.c_str());
        win_poll(winpoll.pollrate[0]);
    }
    if (rc == 0) rc = download_finish(COMP_ADO, t0, listing, available, verbose);
    if (rc) file_unlink(listing.c_str());
    update_work_folder_remove(&w);
    return rc;
}

int download_listed(update_component c, const std::string &t0, double installed, const std::string &available,
                    bool verbose, const std::string &class_word)
{
    const std::string s = site_folder(c, class_word);
    const bool url = is_url(s.c_str());
    std::string listing;
    int rc = temp_name(&listing, "");
    if (rc == 0) rc = url_copy_checked(update_folder_join(s, "contents").c_str(), listing.c_str(), 0);
    if (rc) return rc;
    if (verbose) update_text("downloading " + noun_files(c) + " to temporary area\n");
    std::vector<entry> entries;
    rc = read_listing(listing, installed, &entries);
    // The probe pass: every source must be there before anything is fetched;
    // documentation takes the source's archive when the site has one.
    for (size_t i = 0; rc == 0 && i < entries.size(); ++i) {
        entry &e = entries[i];
        e.source = update_folder_join(s, update_url_escape(e.source, url));
        if (c == COMP_DOCS && source_exists(e.source + ".zip")) {
            e.source += ".zip";
            e.archive = true;
        } else {
            rc = probe_source(e.source);
        }
    }
    std::string w;
    if (rc == 0 && c == COMP_DOCS) rc = update_work_folder(&w);
    for (size_t i = 0; rc == 0 && i < entries.size(); ++i) {
        entry &e = entries[i];
        if (verbose) update_kmcl("    downloading {hilite:" + kmcl_escape(e.name) + "}\n");
        rc = temp_name(&e.file, e.archive ? ".zip" : "");
        if (rc == 0) rc = url_copy_checked(e.source.c_str(), e.file.c_str(), 0);
        win_poll(winpoll.pollrate[0]);
        if (rc == 0 && interp.break_flag) rc = 1;
    }
    bool extracting = false;
    for (size_t i = 0; rc == 0 && i < entries.size(); ++i) {
        entry &e = entries[i];
        if (!e.archive) continue;
        if (verbose && !extracting) update_text("    extracting files\n");
        extracting = true;
        rc = update_extract(w, e.file, e.name.c_str());
        file_unlink(e.file.c_str());
        e.file = w + e.name;
    }
    if (rc == 0 && verbose) update_text("    examining files\n");
    for (size_t i = 0; rc == 0 && i < entries.size(); ++i) {
        rc = update_place_file(entries[i].file, t0 + entries[i].name);
        file_unlink(entries[i].file.c_str());
        win_poll(winpoll.pollrate[0]);
    }
    for (const entry &e : entries)
        if (!e.file.empty()) file_unlink(e.file.c_str());
    if (rc == 0) rc = download_finish(c, t0, listing, available, verbose);
    if (rc) file_unlink(listing.c_str());
    update_work_folder_remove(&w);
    return rc;
}

// The documentation lock test: every target file that exists must take a
// write lock at once (none is kept).
int locked_docs(const std::vector<entry> &entries, const std::string &target)
{
    for (const entry &e : entries) {
        const std::string path = target + e.name;
        if (plat_file_write_locked(path.c_str()) != 1) continue;
        disp_newline();
        update_kmcl("{error:" + kmcl_escape(path) +
                    " is locked.}{p}Perhaps the file is open in a PDF viewer on your system.  Resolve the problem "
                    "and update again.{p_end}\n");
        return 608;
    }
    return 0;
}

// The utilities' ".old" folder, emptied and made anew.
int fresh_old_folder(const std::string &target)
{
    const std::string old = target + ".old";
    if (plat_is_dir(old.c_str())) path_remove_tree(old.c_str());
    if (plat_make_dirs(old, 0755) != 0) return file_error_rc(603, old.c_str());
    ::chmod(old.c_str(), 0755);
    return 0;
}

int install_utility_archive(const std::string &target, const std::string &archive, const std::string &name)
{
    const std::string dir = name.substr(0, name.size() - 4);
    const std::string present = target + dir;
    struct stat st;
    if (::lstat(present.c_str(), &st) == 0) {
        const std::string aside = target + ".old/" + dir;
        update_make_parents(aside);
        if (::rename(present.c_str(), aside.c_str()) != 0) {
            err_print("\nCould not move " + dir + " to .old/\n");
            return 695;
        }
    }
    return update_extract(target, archive, nullptr);
}

}  // namespace

const char *component_temp_name(update_component c) { return members[c].temp_name; }

std::string component_target(update_component c)
{
    switch (c) {
    case COMP_ADO: return update_base_dir();
    case COMP_DOCS: return update_install_dir() + "docs/";
    default: return update_install_dir() + "utilities/";
    }
}

int component_check(update_component c, const std::string &site, const std::string &target,
                    const std::string &temp_root, bool force, bool check_only, bool *needed, bool verbose,
                    const std::string &class_word)
{
    *needed = false;
    if (int rc = update_site_contact(site, !verbose)) return rc;
    if (!check_only && verbose) update_text("checking " + noun_files(c) + "\n");
    double installed = 1;
    if (!force) {
        installed = update_day(installed_date(c, target));
        if (c == COMP_ADO && installed <= 0) return ado_level_junk();
    }
    const std::string available = site_date(c, class_word);
    if (update_day(available) > installed) {
        *needed = true;
        if (check_only) return 0;
        return update_locked(target, true,
                             [&] { return component_download(c, temp_root, installed, available, verbose, class_word); });
    }
    if (!check_only && verbose) update_text(noun_files(c) + " are already up to date\n\n");
    return 0;
}

int component_download(update_component c, const std::string &temp_root, double installed,
                       const std::string &available, bool verbose, const std::string &class_word)
{
    const std::string t0 = update_temp_folder(temp_root, members[c].temp_name);
    bool done = false;
    if (int rc = download_start(c, t0, available, verbose, &done); rc || done) return rc;
    if (c == COMP_ADO) return download_ado(t0, installed, available, verbose);
    return download_listed(c, t0, installed, available, verbose, class_word);
}

int component_install(update_component c, const std::string &target_in, const std::string &temp_folder,
                      bool lettered, bool force, bool verbose)
{
    const std::string target = update_with_slash(target_in);
    const std::string t0 = update_with_slash(temp_folder);
    const double installed = force ? 1 : update_day(installed_date(c, target));
    const std::string level = update_date_file(t0 + UPDATE_DATE_FILE);
    if (update_day(level) <= 0) return 0;
    update_text(verbose ? "installing " + noun_files(c) + "\n" : update_progress("installing " + noun_files(c) + " ..."));
    disp_flush();
    win_pump_pending(0);
    // No loaded copy of a replaced file may stay in use.
    settings_discard_all();
    if (verbose) update_text("    verifying " + target + " is writeable\n");
    if (update_make_dirs(target, c == COMP_ADO && lettered)) return 603;
    std::vector<entry> entries;
    if (int rc = read_listing(t0 + ".contents", installed, &entries)) return rc;
    if (c == COMP_DOCS)
        if (int rc = locked_docs(entries, target)) return rc;
    if (c == COMP_UTILITIES)
        if (int rc = fresh_old_folder(target)) return rc;
    if (verbose) update_text("    copying " + noun_files(c) + " to " + target + "\n");
    for (const entry &e : entries) {
        const std::string source = t0 + e.name;
        int rc = 0;
        if (c == COMP_ADO) {
            const std::string file = path_basename(e.name.c_str());
            const std::string dest = update_target_path(target, file, lettered);
            char ext[16];
            file_extension(ext, dest.c_str(), 12);
            const int flags = FOPEN_QUIET | FOPEN_NO_EXIST_RULES | (std::strcmp(ext, ".plugin") == 0 ? FOPEN_PUBLIC : 0);
            rc = url_copy(source.c_str(), dest.c_str(), flags);
            // The file now lives in its letter folder: an older copy beside
            // the letter folders would be found first.
            if (rc == 0 && lettered && dest != target + file) file_unlink((target + file).c_str());
        } else if (c == COMP_UTILITIES && e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".zip") == 0) {
            rc = install_utility_archive(target, source, e.name);
        } else {
            const std::string dest = target + e.name;
            update_make_parents(dest);
            rc = url_copy(source.c_str(), dest.c_str(), FOPEN_QUIET | FOPEN_REPLACE);
        }
        if (rc) return rc;
        win_pump_pending(0);
    }
    if (verbose) update_text("    setting last date updated\n");
    if (date_tracking_write(target, level)) {
        if (!verbose) update_text("error\n");
        disp_kmcl_header();
        err_print(members[c].not_recorded);
        return 603;
    }
    update_text(verbose ? noun_files(c) + " successfully installed.\n\n" : std::string("complete\n"));
    disp_flush();
    update_temp_clear(t0);
    return 0;
}

int update_component_cmd(update_component c)
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    std::string site;
    bool given = false;
    if (int rc = update_site_from(&site, &given)) return rc;
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    char into[UPDATE_SITE_MAX + 2] = {};
    if (!opt_string_arg(&tok, sc, "into", 4, into, sizeof into, 1)) return 909;
    bool lettered = true;
    if (c == COMP_ADO && into[0]) lettered = opt_find(&tok, sc, "lettered", 1, false) != 0;
    char class_word[12] = {};
    if (c == COMP_UTILITIES && !opt_string_arg(&tok, sc, "class", 5, class_word, sizeof class_word, 1)) return 909;
    const bool force = opt_find(&tok, sc, "force", 5, false) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (int rc = update_plain_option("class", class_word)) return rc;
    std::string target = component_target(c);
    if (into[0]) {
        if (int rc = update_site_normalise(&target, into, false)) return rc;
        target = update_with_slash(target);
    }
    const std::string cls = class_word[0] ? class_word : UPDATE_UTIL_CLASS;
    const std::string root = update_temp_root();
    if (int rc = dir_ensure(root, nullptr)) return rc;
    // A level downloaded without force holds only the files newer than the
    // installed level; force wants every listed file, so it downloads anew
    // (as update all, force does).
    if (force) update_temp_clear(update_temp_folder(root, members[c].temp_name));
    bool needed = false;
    int rc = component_check(c, given ? site : update_state.site, target, root, force, false, &needed, true, cls);
    const int breaks = break_enable(0);
    if (rc == 0 && needed) {
        const std::string t0 = update_temp_folder(root, members[c].temp_name);
        rc = update_locked(target, false, [&] { return component_install(c, target, t0, lettered, force, true); });
        if (rc == 0) {
            update_temp_clear(t0);
            update_text("\nThe update has completed.  You should restart Korva now.\n");
        }
    }
    break_enable(breaks);
    return rc;
}
