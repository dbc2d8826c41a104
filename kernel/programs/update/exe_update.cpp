#include "kernel/programs/update/exe_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/programs/programs_hooks.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/paths/install_utils.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/programs/update/update_check.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/programs/update/update_files.h"
#include "kernel/programs/update/update_site.h"
#include "kernel/programs/net/url_download.h"
#include "kernel/programs/zip/zip_archive.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/process.h"

const exe_row exe_table[] = {{UPDATE_PLATFORM, UPDATE_EXE_NAME}};
const int exe_table_rows = sizeof exe_table / sizeof exe_table[0];

namespace {

constexpr int COPY_PIECE = 65536;
constexpr int RESTART_WAIT_MS = 5000;   // the instance that started this one is ending meanwhile

// The name up to its last "." (the whole name without one).
std::string base_of(const std::string &name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string plural(bool justme) { return justme ? "executable file" : "executable files"; }

bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

const char *platform_of(const std::string &name)
{
    for (int i = 0; i < exe_table_rows; ++i)
        if (name == exe_table[i].name) return exe_table[i].platform;
    return nullptr;
}

// Copies the new program into a fresh file beside the target, synced, with
// the old file's mode (a new program file gets 0755); its CRC-32 in *crc.
int write_beside(const std::string &source, const std::string &target, std::string *temp, uint32_t *crc)
{
    int in = file_open_flags(source.c_str(), O_RDONLY);
    if (in < 0) return 695;
    const bool had = exists(target);
    int out = file_temp_beside(target.c_str(), temp);
    if (out < 0) {
        ::close(in);
        return 695;
    }
    if (!had) ::fchmod(out, 0755);
    std::vector<char> buf(COPY_PIECE);
    uLong c = crc32(0L, Z_NULL, 0);
    bool ok = true;
    for (;;) {
        int n = fd_read_all(in, buf.data(), COPY_PIECE);
        if (n < 0) ok = false;
        if (n <= 0) break;
        c = crc32(c, reinterpret_cast<const Bytef *>(buf.data()), static_cast<uInt>(n));
        if (fd_write_all(out, buf.data(), n) != n) {
            ok = false;
            break;
        }
    }
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    *crc = static_cast<uint32_t>(c);
    if (!ok) {
        ::unlink(temp->c_str());
        return 695;
    }
    return 0;
}

// The copy of the new program checked against its archive, and against
// the checksum file published beside the archive when checksums are on.
int verify_copy(const std::string &exe_name, const std::string &bins, const std::string &copy, uint32_t crc)
{
    const std::string b = base_of(exe_name);
    uint32_t want = 0;
    if (zip_member_crc((bins + b + ".zip").c_str(), (b + ".bin").c_str(), &want) != 0 || want != crc)
        return err_report(639);
    const char *platform = platform_of(exe_name);
    if (file_layer.checksum && update_state.valid && platform) {
        const std::string published = update_folder_join(update_state.folder, std::string(platform) + "/" + b + ".bin");
        if (int rc = checksum_file(published.c_str(), copy.c_str())) return rc;
    }
    return 0;
}

// Deletes a kept copy unless a process still runs it.
void drop_unless_running(const std::string &path)
{
    if (exists(path) && plat_count_running(path) == 0) file_unlink(path.c_str());
}

// The running-instance message: printed between blank lines when silent,
// else a box.
void instance_message(bool own, const std::string &name, bool silent)
{
    if (silent) {
        char text[2048];
        if (own)
            std::snprintf(text, sizeof text,
                          "Another running instance of \"%s\" has been detected.  All other instances of \"%s\" must "
                          "be closed before this update can be applied. \n\nClose all other instances of Korva and "
                          "try again.",
                          name.c_str(), name.c_str());
        else
            std::snprintf(text, sizeof text,
                          "A running instance of \"%s\" has been detected.  All instances of \"%s\" must be closed "
                          "before this update can be applied. \n\nClose all other instances of Korva and try again.",
                          name.c_str(), name.c_str());
        err_print(std::string("\n") + text + "\n");
        return;
    }
    std::string t = update_ui_text("UPDATE_MSGBOX_MULTIPLE_INSTANCES_RUNNING_FMT",
                                   "Another instance of \"{0}\" is running.  Close all other instances of Korva and try "
                                   "again.");
    const size_t at = t.find("{0}");
    if (at != std::string::npos) t.replace(at, 3, name);
    update_box(UPDATE_ERROR, t, "");
}

}  // namespace

int exe_check(const std::string &platform, const std::string &exe_name, const std::string &site,
              const std::string &install, const std::string &temp_root, bool force, bool justme, bool check_only,
              bool *needed, bool verbose_in)
{
    const bool verbose = verbose_in && !check_only;
    *needed = false;
    if (int rc = update_site_contact(site, !verbose)) return rc;
    if (verbose) update_text("checking executable files\n");
    const double installed = force ? 1 : update_day(UPDATE_EXE_LEVEL);
    const std::string available = update_date_site_exec(platform);
    if (update_day(available) > installed) {
        *needed = true;
        if (check_only) return 0;
        return update_locked(install, false,
                             [&] { return exe_download(platform, exe_name, available, temp_root, justme, verbose); });
    }
    if (verbose) update_text("executable files are up to date\n\n");
    return 0;
}

int exe_download(const std::string &platform, const std::string &exe_name, const std::string &available,
                 const std::string &temp_root, bool justme, bool verbose)
{
    if (int rc = dir_ensure(temp_root, nullptr)) return rc;
    const std::string bins = update_temp_folder(temp_root, "bins");
    if (update_day(available) <= update_day(update_date_file(bins + UPDATE_DATE_FILE))) {
        if (verbose) update_text(plural(justme) + " previously downloaded\n\n");
        return 0;
    }
    if (!verbose) {
        update_text(update_progress("downloading executable files ..."));
        disp_flush();
    }
    update_temp_clear(bins);
    if (int rc = dir_ensure(bins, nullptr)) return rc;
    if (verbose) update_text("downloading " + plural(justme) + " to temporary area\n");
    if (int rc = exe_fetch_archive(platform, exe_name, bins, verbose)) return rc;
    if (int rc = exe_fetch_others(exe_name, bins, justme, verbose)) return rc;
    if (date_tracking_write(bins, available)) {
        disp_kmcl_header();
        err_print("failed to write date-tracking file\n");
        return 603;
    }
    update_text(verbose ? plural(justme) + " successfully downloaded\n\n" : std::string("complete\n"));
    disp_flush();
    return 0;
}

int exe_fetch_archive(const std::string &platform, const std::string &exe_name, const std::string &bins,
                      bool verbose)
{
    const std::string archive = base_of(exe_name) + ".zip";
    const std::string source = update_folder_join(update_state.folder, platform + "/" + archive);
    const std::string target = update_with_slash(bins) + archive;
    file_unlink(target.c_str());
    if (verbose) update_kmcl("    downloading {hilite:" + kmcl_escape(exe_name) + "}\n");
    if (url_copy_checked(source.c_str(), target.c_str(), FOPEN_QUIET) != 0)
        if (int rc = url_copy_checked(source.c_str(), target.c_str(), 0)) return rc;
    // The archive stays beside what it held: the installation checks the
    // new program against the CRC-32 it records.
    return update_extract(bins, target, nullptr);
}

int exe_fetch_others(const std::string &exe_name, const std::string &bins, bool justme, bool verbose)
{
    if (justme) return 0;
    const std::string install = update_install_dir();
    for (int i = 0; i < exe_table_rows; ++i) {
        const std::string name = exe_table[i].name;
        if (name == exe_name || !exists(install + name)) continue;
        if (int rc = exe_fetch_archive(exe_table[i].platform, name, bins, verbose)) return rc;
    }
    return 0;
}

int exe_swap(const std::string &exe_name, const std::string &folder_in, const std::string &bins_in)
{
    win_pump_pending(0);
    const std::string folder = update_with_slash(folder_in), bins = update_with_slash(bins_in);
    const std::string b = base_of(exe_name);
    const std::string bin = bins + b + ".bin";
    if (!exists(bin)) {
        err_print("\nMissing download file.\n" + bin + " does not exist.\n");
        return 695;
    }
    const std::string target = folder + exe_name;
    const std::string old = folder + b + "_old", old2 = folder + b + "_old2";
    std::string temp;
    uint32_t crc = 0;
    if (write_beside(bin, target, &temp, &crc) != 0) {
        err_print("\nCould not copy " + b + ".bin to " + exe_name + "\n");
        return 695;
    }
    if (verify_copy(exe_name, bins, temp, crc) != 0) {
        ::unlink(temp.c_str());
        err_print("\nCould not copy " + b + ".bin to " + exe_name + "\n");
        return 695;
    }
    // The kept copies: the last _old becomes _old2, the current file the
    // new _old (a second name of the same file, so it never goes missing).
    file_unlink(old2.c_str());
    if (exists(old) && ::rename(old.c_str(), old2.c_str()) != 0) {
        ::unlink(temp.c_str());
        err_print("\nCould not move " + b + "_old to " + b + "_old2\n");
        return 695;
    }
    if (exists(target) && ::link(target.c_str(), old.c_str()) != 0) {
        ::unlink(temp.c_str());
        err_print("\nCould not move " + exe_name + " to " + b + "_old\n");
        return 695;
    }
    if (file_rename_over(temp, target.c_str()) != 0) {
        err_print("\nCould not copy " + b + ".bin to " + exe_name + "\n");
        return 695;
    }
    drop_unless_running(old2);
    drop_unless_running(old);
    return 0;
}

int exe_swap_others(const std::string &folder, const std::string &bins, bool justme)
{
    if (justme) return 0;
    for (int i = 0; i < exe_table_rows; ++i) {
        const std::string name = exe_table[i].name;
        if (name == UPDATE_EXE_NAME || !exists(update_with_slash(folder) + name)) continue;
        if (int rc = exe_swap(name, folder, bins)) return rc;
    }
    return 0;
}

int exe_install(const std::string &folder, const std::string &bins, bool justme, bool verbose)
{
    if (update_day(update_date_file(update_with_slash(bins) + UPDATE_DATE_FILE)) <= 0) return 0;
    if (dir_check_writable(folder.c_str(), 1)) return 603;
    update_text(verbose ? std::string("installing executable files\n") : update_progress("installing executable files ..."));
    disp_flush();
    win_pump_pending(0);
    settings_discard_all();
    if (verbose) {
        update_text("    verifying \"" + folder + "\" is writeable\n");
        update_text("    copying executable files to \"" + folder + "\"\n");
    }
    if (int rc = exe_swap(UPDATE_EXE_NAME, folder, bins)) return rc;
    if (int rc = exe_swap_others(folder, bins, justme)) return rc;
    update_temp_clear(bins);
    update_text(verbose ? std::string("executable files successfully installed.\n\n") : std::string("complete\n"));
    disp_flush();
    return 0;
}

bool exe_instance_check(const std::string &self, const std::string &candidate, bool silent)
{
    const bool own = plat_same_file(self, candidate);
    const int allowed = own ? 1 : 0;
    int count = plat_count_running(candidate);
    // The instance that started this one for the update is ending.
    if (ksettings.on_update_restart) {
        const uint32_t start = plat_clock_ms();
        while (count > allowed && plat_clock_ms() - start < static_cast<uint32_t>(RESTART_WAIT_MS)) {
            plat_sleep_ms(100);
            count = plat_count_running(candidate);
        }
    }
    if (count <= allowed) return true;
    instance_message(own, path_basename(candidate.c_str()), silent);
    return false;
}

int exe_running_checks(bool needs_update, bool silent)
{
    std::string self;
    plat_self_exe(self);
    const std::string install = update_install_dir();
    const std::string expected = install + UPDATE_EXE_NAME;
    if (needs_update && !plat_same_file(self, expected)) {
        std::string shown = path_basename(self.c_str()), want = UPDATE_EXE_NAME;
        // The same name in another folder: the folders tell them apart.
        if (shown == want) {
            shown = self;
            want = expected;
        }
        char text[8192];
        std::snprintf(text, sizeof text,
                      "Incorrect executable name.\n\nThe current executable is \"%s\", however it should be \"%s\". "
                      "This is usually caused by someone renaming the executable file.  Correct the problem and try "
                      "again.",
                      shown.c_str(), want.c_str());
        if (silent) err_print(std::string("\n") + text + "\n");
        else update_box(UPDATE_ERROR, "Incorrect process name", text);
        return 2101;
    }
    for (int i = 0; i < exe_table_rows; ++i)
        if (!exe_instance_check(self, install + exe_table[i].name, silent)) return 2102;
    return 0;
}

int update_executable_cmd()
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    std::string site;
    bool given = false;
    if (int rc = update_site_from(&site, &given)) return rc;
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    char into[UPDATE_SITE_MAX + 2] = {}, cls[12] = {}, name[12] = {};
    if (!opt_string_arg(&tok, sc, "into", 4, into, sizeof into, 1)) return 909;
    if (!opt_string_arg(&tok, sc, "class", 5, cls, sizeof cls, 1)) return 909;
    bool justme = opt_find(&tok, sc, "justme", 4, false) != 0;
    if (!opt_string_arg(&tok, sc, "name", 4, name, sizeof name, 1)) return 909;
    const bool force = opt_find(&tok, sc, "force", 5, false) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (int rc = update_plain_option("class", cls)) return rc;
    if (int rc = update_plain_option("name", name)) return rc;
    if (name[0]) justme = true;
    std::string folder = update_install_dir();
    if (into[0]) {
        if (int rc = update_site_normalise(&folder, into, false)) return rc;
        folder = update_with_slash(folder);
    }
    const std::string platform = cls[0] ? cls : UPDATE_PLATFORM;
    const std::string exe_name = name[0] ? name : UPDATE_EXE_NAME;
    const std::string root = update_temp_root();
    if (int rc = dir_ensure(root, nullptr)) return rc;
    if (int rc = update_site_contact(given ? site : update_state.site, false)) return rc;
    update_text("checking executable files\n");
    const double installed = force ? 1 : update_day(UPDATE_EXE_LEVEL);
    const std::string available = update_date_site_exec(platform);
    int rc = 0;
    bool needed = false;
    if (update_day(available) > installed) {
        needed = true;
        rc = update_locked(folder, false, [&] { return exe_download(platform, exe_name, available, root, justme, true); });
    } else {
        update_text("executable files are up to date\n\n");
    }
    const int breaks = break_enable(0);
    if (rc == 0 && needed) {
        const std::string bins = update_temp_folder(root, "bins");
        rc = update_locked(folder, false, [&] { return exe_install(folder, bins, justme, true); });
        if (rc == 0) {
            update_temp_clear(bins);
            update_installed_exit(false);
        }
    }
    break_enable(breaks);
    return rc;
}
