// Update sites and the update index: the site a user names (a web address
// or a local folder, the maker's site by default), its index file
// korva.upd that names the update folder of each release, and the
// resolved site and folder kept for the session. Also the constants of
// this build that the update commands share.
#pragma once
#include <string>

#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/files/textline_reader.h"

// This release (15.1 times 100), as the index names it.
constexpr int UPDATE_RELEASE = 1510;
// Characters a site may have.
constexpr size_t UPDATE_SITE_MAX = 127;
constexpr const char UPDATE_INDEX_NAME[] = "korva.upd";

// The build's names: the program file in the installation folder, the
// platform word of its site folder and of listing lines, the general
// platform class and the class word of the utilities folder.
constexpr const char UPDATE_EXE_NAME[] = "korva";
constexpr const char *UPDATE_PLATFORM = edition::code == 3 ? "linux64_vx" : edition::code == 2 ? "linux64_vy" : "linux64_vz";
constexpr const char UPDATE_GENCLASS[] = "LINUX64";
constexpr const char UPDATE_UTIL_CLASS[] = "linux64";
// The update level built into the program.
constexpr const char UPDATE_EXE_LEVEL[] = "03 Feb 2020";

// The resolved site of the session.
struct update_state_t {
    std::string site;          // the current site: the maker's at start, then the last one contacted
    std::string folder;        // the update folder found on it (a folder path or a web address)
    bool valid = false;        // site and folder belong together
    bool contacted = false;    // a site has been contacted since the program started
};
extern update_state_t update_state;

// The site of the current command's from() option (minimum abbreviation
// 4), with the word KORVA resolved and normalised (web addresses allowed);
// *given tells whether the option was there (without it the caller uses
// update_state.site). 0 or 198.
int update_site_from(std::string *site_out, bool *given);
// The word KORVA alone stands for the maker's update site, KORVA/path for
// that path on the maker's web site; other texts are left alone.
std::string update_site_word(const std::string &word);
// A leading double quote dropped; a web address kept when allowed; a
// folder with "~" expanded and made absolute. The result has at most 127
// characters. 0, or 198 with the standard message.
int update_site_normalise(std::string *dst, const std::string &site, bool allow_url);
// Resolves a site: reads its index, checks the folder it announces, and on
// success makes it the current site. Given update_state.site itself while
// the resolved flag is set, nothing is fetched. 0 or a return code with
// its message (unless quiet).
int update_site_contact(const std::string &site, bool quiet);
// Reads the index through an open reader: the folder of this release into
// *folder_out. 0, 610 (no line for this release), 696 (OFF on a web site,
// unless update_oride), or the code of a read error.
int update_index_read(textline_reader *r, std::string *folder_out, const std::string &site, bool is_web, bool quiet);
// "<site> is not a valid update disk" (or "site") unless quiet; 610.
int update_site_invalid(const std::string &site, bool is_disk, bool quiet);
// Under debug "reason <code>", then the not-valid message; 610.
int update_site_reason(int code, const std::string &site);
// The update folder joined with a relative path (a URL joined with "/").
std::string update_folder_join(const std::string &folder, const std::string &relative);
