#include "kernel/programs/update/update_dates.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/programs/paths/install_utils.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/programs/update/update_site.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/fs.h"

namespace {

constexpr int DATE_FILE_BYTES = 80;
constexpr int LISTING_LINE = 80;      // 79 characters of a listing line are read
constexpr size_t LISTING_NAME_MAX = 127;

std::string system_folder(const char *word)
{
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", word);
    if (sysdir_expand(buf) != 0) return std::string();
    path_expand_home(buf, 1);
    std::string s = buf;
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

// The date of a site's date file, recorded under name when it changed.
std::string site_date(const std::string &relative, const char *setting)
{
    if (!update_state.valid) return "(none)";
    const std::string date = update_date_file(update_folder_join(update_state.folder, relative));
    char stored[UPDATE_DATE_MAX + 2] = {};
    winpref_get("set_w", setting, "", stored, sizeof stored);
    if (date != stored) winpref_set("set_w", setting, date.c_str());
    return date;
}

std::string next_word(const std::string &line, size_t *pos)
{
    size_t a = line.find_first_not_of(' ', *pos);
    if (a == std::string::npos) {
        *pos = line.size();
        return std::string();
    }
    size_t b = line.find(' ', a);
    if (b == std::string::npos) b = line.size();
    *pos = b;
    return line.substr(a, b - a);
}

}  // namespace

size_t update_date_text(std::string *out, const std::string &line_in)
{
    std::string line = line_in;
    for (char &c : line)
        if (c == '\t') c = ' ';
    size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos) line.resize(end);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out->clear();
    size_t pos = 0;
    const std::string first = next_word(line, &pos);
    if (first.empty() || first.size() >= 20) return pos;
    *out = first;
    if (first.size() <= 2) {
        // A day number: the month and the year follow.
        for (int k = 0; k < 2; ++k) {
            size_t p = pos;
            const std::string w = next_word(line, &p);
            if (w.empty() || out->size() + 1 + w.size() >= 20) break;
            *out += " " + w;
            pos = p;
        }
    }
    return pos;
}

std::string update_date_file(const std::string &path)
{
    char name[PATH_BUF_SIZE];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    int fd = file_open(name, FOPEN_QUIET | FOPEN_UNUSED400);
    if (fd < 0) return "(none)";
    char buf[DATE_FILE_BYTES + 1] = {};
    int n = fd_read_all(fd, buf, DATE_FILE_BYTES);
    file_close(fd);
    if (n < 0) n = 0;
    buf[n] = '\0';
    std::string date;
    update_date_text(&date, std::string(buf, std::strlen(buf)));
    return date;
}

double update_day(const std::string &text)
{
    double d = date_parse_mask(text.c_str(), "dmy", missing_double(0));
    return double_is_missing(d) ? 0 : d;
}

std::string update_today()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // Days from 1 Jan 1960 to the civil date (proleptic Gregorian).
    int y = t.tm_year + 1900, m = t.tm_mon + 1, d = t.tm_mday;
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = static_cast<long>(era) * 146097 + doe - 719468 - (-3653);
    char out[DFMT_BUFFER];
    dfmt_value(out, "%tdDD_Mon_CCYY", static_cast<double>(days));
    std::string s = out;
    size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

std::string update_install_dir() { return system_folder("KORVA"); }
std::string update_base_dir() { return system_folder("BASE"); }

std::string update_date_base()
{
    const std::string path = update_base_dir() + UPDATE_DATE_FILE;
    std::string d = update_date_file(path);
    // A file being replaced at that moment: one more try.
    if (d == "(none)") d = update_date_file(path);
    return d;
}

std::string update_date_docs(std::string *folder_out)
{
    const std::string folder = update_install_dir() + "docs";
    if (folder_out) *folder_out = folder;
    return update_date_file(folder + "/" + UPDATE_DATE_FILE);
}

std::string update_date_utilities(std::string *folder_out)
{
    const std::string folder = update_install_dir() + "utilities";
    if (folder_out) *folder_out = folder;
    return update_date_file(folder + "/" + UPDATE_DATE_FILE);
}

std::string update_date_site_ado() { return site_date("ado/update", "adosourcedate"); }
std::string update_date_site_docs() { return site_date("docs/update", "docsourcedate"); }
std::string update_date_site_utility(const std::string &class_word)
{
    return site_date("utilities/" + class_word + "/update", "utilsourcedate");
}
std::string update_date_site_exec(const std::string &platform)
{
    return site_date(platform + "/update", "xeqsourcedate");
}

bool update_entry_unsafe(const std::string &path)
{
    if (path.empty() || path_is_absolute(path.c_str()) || path.find("://") != std::string::npos) return true;
    if (path.find("..") != std::string::npos || path.find('\\') != std::string::npos) return true;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

int update_plain_option(const char *option, const char *value)
{
    const std::string v = value;
    if (v.empty() || (!update_entry_unsafe(v) && v.find('/') == std::string::npos)) return 0;
    err_print(std::string("option ") + option + "() incorrectly specified\n");
    return 198;
}

bool update_read_dated_line(textline_reader *r, std::string *source, std::string *name, double after)
{
    char buf[LISTING_LINE];
    for (;;) {
        int got = textline_read_nonblank(r, buf, sizeof buf);
        if (got <= 0) return true;
        std::string line = buf;
        for (char &c : line)
            if (c == '\t') c = ' ';
        std::string date;
        size_t pos = update_date_text(&date, line);
        if (update_day(date) <= after) continue;
        std::string src = next_word(line, &pos);
        if (src.size() > LISTING_NAME_MAX) src.resize(LISTING_NAME_MAX);
        std::string kind = next_word(line, &pos);
        *source = src;
        *name = kind.empty() ? src : kind;
        if (src.empty()) return false;
        bool any = false, mine = false;
        for (std::string w = next_word(line, &pos); !w.empty(); w = next_word(line, &pos)) {
            any = true;
            if (w == UPDATE_PLATFORM) mine = true;
        }
        if (!any || mine) return false;
    }
}

std::string update_target_path(const std::string &folder, const std::string &file, bool by_letter)
{
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    if (!by_letter) return base + file;
    char sub[16];
    adopath_subdir(file.c_str(), sub);
    const std::string s = sub;
    const bool letter = s.size() == 1 && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= '0' && s[0] <= '9') || s[0] == '_');
    if (s == "jar" || s == "resource" || s == "style" || letter) return base + s + "/" + file;
    return base + file;
}

int dir_ensure(const std::string &base, const char *sub)
{
    std::string dir = base;
    if (sub && sub[0]) {
        if (!dir.empty() && dir.back() != '/') dir += '/';
        dir += sub;
    }
    if (dir_check_writable(dir.c_str(), 0) == 0) return 0;
    std::string make = dir;
    while (make.size() > 1 && make.back() == '/') make.pop_back();
    if (make != "/") plat_make_dirs(make, 0777);
    return dir_check_writable(dir.c_str(), 1);
}

int update_make_dirs(const std::string &base, bool full)
{
    if (int rc = dir_ensure(base, nullptr)) return rc;
    if (!full) return 0;
    static const char *const named[] = {"jar", "style", "_"};
    for (const char *n : named)
        if (int rc = dir_ensure(base, n)) return rc;
    char one[2] = {0, 0};
    for (char c = 'a'; c <= 'z'; ++c) {
        one[0] = c;
        if (int rc = dir_ensure(base, one)) return rc;
    }
    for (char c = '0'; c <= '9'; ++c) {
        one[0] = c;
        if (int rc = dir_ensure(base, one)) return rc;
    }
    return 0;
}

int64_t legacy_random_int(int64_t a, int64_t b)
{
    const double u = bif_uniform0();
    return a + static_cast<int64_t>(static_cast<double>(b - a + 1) * u);
}
