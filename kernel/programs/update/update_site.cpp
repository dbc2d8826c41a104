/*
 * Turns the site a user names into a checked update folder and keeps the pair in update_state for
 * the session. update_site_from reads the option, update_site_word resolves the KORVA alias and
 * update_site_normalise gives a web address or an absolute path. update_site_contact then copies
 * the site's index to a temporary file, has update_index_read pick the folder for this release,
 * and checks that folder. update_state is written at the very end, so a failed contact leaves the
 * previous site and folder in force.
 */
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/programs/update/update_site.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/maker_sites.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/programs/net/url_download.h"

// valid stays false here, so the first contact reads the index even for the default site.
update_state_t update_state = [] {
    update_state_t s;
    s.site = KORVA_UPDATE_SITE;
    return s;
}();

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int INDEX_LINE = 128;   // 127 characters of an index line are read

}  // namespace

std::string update_folder_join(const std::string &folder, const std::string &relative)
{
    char out[PATH_BUF_SIZE];
    if (path_join(out, folder.c_str(), relative.c_str()) != 0) return std::string();
    return out;
}

std::string update_site_word(const std::string &word)
{
    std::string w = !word.empty() && word[0] == '"' ? word.substr(1) : word;
    if (w == "KORVA") return KORVA_UPDATE_SITE;
    if (w.compare(0, 6, "KORVA/") == 0) {
        char buf[5296];
        std::snprintf(buf, sizeof buf, "%s", w.c_str());
        // The alias is rewritten in place in buf. When that fails, the word goes back as typed,
        // leading quote included; update_site_normalise drops the quote later.
        if (path_site_alias(buf) == 0) return buf;
    }
    return word;
}

int update_site_normalise(std::string *dst, const std::string &site, bool allow_url)
{
    std::string s = !site.empty() && site[0] == '"' ? site.substr(1) : site;
    if (s.empty() || s.size() > UPDATE_SITE_MAX) return err_report(198);
    if (path_is_url(s.c_str())) {
        if (!allow_url) return err_report(198);
        *dst = s;
        return 0;
    }
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", s.c_str());
    if (path_expand_home(buf, 1) != 0 || path_make_absolute(buf) != 0) return err_report(198);
    // The length is tested again because expanding "~" or making the path absolute can lengthen
    // it: a short "~/upd" may pass the first test and exceed 127 characters here. dst is not
    // touched on failure.
    if (std::strlen(buf) > UPDATE_SITE_MAX) return err_report(198);
    *dst = buf;
    return 0;
}

int update_site_from(std::string *site_out, bool *given)
{
    parse_ctx tok{};
    char from[UPDATE_SITE_MAX + 2] = {};
    if (!opt_string_arg(&tok, &syntax_global, "from", 4, from, sizeof from, 1)) return 909;
    *given = from[0] != '\0';
    if (!*given) {
        // A from() whose text was too long is left marked incorrectly
        // specified for the leftover check.
        return 0;
    }
    return update_site_normalise(site_out, update_site_word(from), true);
}

int update_site_invalid(const std::string &site, bool is_disk, bool quiet)
{
    if (!quiet) err_print(site + " is not a valid update " + (is_disk ? "disk" : "site") + "\n");
    return 610;
}

int update_site_reason(int code, const std::string &site)
{
    if (interp.debug) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "reason %d\n", code);
        err_print(buf);
    }
    return update_site_invalid(site, false, false);
}

int update_index_read(textline_reader *r, std::string *folder_out, const std::string &site, bool is_web, bool quiet)
{
    char line[INDEX_LINE];
    for (;;) {
        int got = textline_read_nonblank(r, line, sizeof line);
        if (got == 0) break;
        if (got < 0) return update_site_invalid(site, !is_web, quiet);
        // Tabs count as blanks, inside the line too.
        std::string text = line;
        std::replace(text.begin(), text.end(), '\t', ' ');
        text = text_trim(text);
        // OFF counts only when it comes before the matching release line, since that line ends the
        // reading. On a local site it is skipped like other lines that do not start with a digit.
        if (is_web && text == "OFF") {
            if (ksettings.update_oride) continue;
            if (!quiet) err_print(site + " is temporarily unavailable\n");
            return 696;
        }
        // A release line: a whole number, blanks, the folder.
        size_t i = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        // "1510 ado" gives i = 4 and the folder "ado"; "15.1 ado" stops at the point and is
        // skipped, as is a bare "1510". At most 9 digits are accepted, so atoi cannot overflow an
        // int. The first line for this release wins.
        if (i == 0 || i >= text.size() || text[i] != ' ' || i > 9) continue;
        if (std::atoi(text.substr(0, i).c_str()) != UPDATE_RELEASE) continue;
        const std::string folder = text_trim(text.substr(i));
        if (folder.empty()) continue;
        *folder_out = folder;
        return 0;
    }
    if (!quiet) {
        char release[16];
        // 1510 / 100.0 prints as " 15.1" in the five-character field; the leading blank is skipped
        // below.
        std::snprintf(release, sizeof release, "%5.1f", UPDATE_RELEASE / 100.0);
        const char *p = release;
        while (*p == ' ') ++p;
        err_print(site + "\ndoes not contain updates for Korva " + p + "\n");
    }
    return 610;
}

int update_site_contact(const std::string &site_in, bool quiet)
{
    // The test compares addresses, not texts: a caller must pass update_state.site itself to reuse
    // the resolved folder. An equal string held elsewhere has its index read again.
    if (&site_in == &update_state.site && update_state.valid) return 0;
    std::string site;
    if (int rc = update_site_normalise(&site, update_site_word(site_in), true)) return rc;
    const bool web = path_is_url(site.c_str());
    if (!quiet) {
        disp_text_at(LEVEL_TEXT, std::string(web ? "(contacting " : "(examining ") + site + ")\n");
        disp_flush();
    }
    char tmp[PATH_BUF_SIZE];
    if (temp_file_next(tmp) != 0) return file_error_rc(603, tmp);
    const std::string index = update_folder_join(site, UPDATE_INDEX_NAME);
    int rc = index.empty() ? 198 : url_copy_checked(index.c_str(), tmp, quiet ? FOPEN_QUIET : 0);
    if (rc) {
        // A local site that cannot be read becomes 610, while a web site keeps the download's own
        // code.
        if (!web) return update_site_invalid(site, true, quiet);
        if (!quiet) err_print(site + " did not respond or is not a valid update site\n");
        return rc;
    }
    textline_reader r;
    if (textline_open(&r, tmp, TEXTLINE_READ, 0)) {
        file_unlink(tmp);
        return 9610;
    }
    std::string announced;
    rc = update_index_read(&r, &announced, site, web, quiet);
    textline_close(&r);
    file_unlink(tmp);
    if (rc) return rc;

    std::string folder;
    if (!web) {
        // A local site names a folder of its own, never a web address.
        if (path_is_url(announced.c_str())) return update_site_invalid(site, true, quiet);
        folder = path_is_absolute(announced.c_str()) ? announced : update_folder_join(site, announced);
    } else {
        folder = path_is_url(announced.c_str()) ? announced : update_folder_join(site, announced);
        std::string maker = KORVA_UPDATE_FOLDER;
        // This also catches the empty string of a failed join, so folder.back() below has a
        // character to read.
        if (folder.size() <= 6 || maker.size() <= 6) return update_site_reason(104, site);
        while (!maker.empty() && maker.back() == '/') maker.pop_back();
        if (folder.back() == '/') maker += '/';
        // A web site may announce no folder but the maker's, whichever site was contacted. One
        // final slash makes no difference: if the maker's folder is "M/", then "M" and "M/" both
        // match, but "M//" is refused.
        if (folder != maker) return update_site_reason(106, site);
    }
    update_state.site = site;
    update_state.folder = folder;
    update_state.valid = true;
    update_state.contacted = true;
    return 0;
}
