// The executable update: the table of program files an installation may
// hold, the check, download and installation stages (sharing the temporary
// area and date-tracking files of the component updates), the swap of a
// program file, and the checks that no other copy of the program runs.
//
// The swap writes the new program beside the old one under a fresh name,
// syncs and checks it (its CRC-32 against the archive member's, and the
// checksum file published beside it when the checksum setting is on),
// gives it the old file's mode, keeps the old file as the _old copy by a
// hard link and renames the new one over it: a running copy keeps its
// file, there is never a moment without a program file, and a failed check
// leaves the old one in place.
#pragma once
#include <string>

// One program file of an installation: its platform word and name.
struct exe_row {
    const char *platform;
    const char *name;
};
// This build's table: its own row.
extern const exe_row exe_table[];
extern const int exe_table_rows;

// Contacts the site; *needed when the site's level for the platform word
// is newer than the built-in one (day 1 with force). Unless check_only, a
// needed download runs under a lock on the installation folder.
int exe_check(const std::string &platform, const std::string &exe_name, const std::string &site,
              const std::string &install, const std::string &temp_root, bool force, bool justme, bool check_only,
              bool *needed, bool verbose);
// Downloads the archives into the bins folder of the temporary area.
int exe_download(const std::string &platform, const std::string &exe_name, const std::string &available,
                 const std::string &temp_root, bool justme, bool verbose);
// Fetches and unpacks one archive (<base>.zip holding <base>.bin).
int exe_fetch_archive(const std::string &platform, const std::string &exe_name, const std::string &bins,
                      bool verbose);
// The archives of the table's other program files present in the
// installation (none with justme).
int exe_fetch_others(const std::string &exe_name, const std::string &bins, bool justme, bool verbose);
// Puts bins/<base>.bin in place of folder/exe_name; 0 or 695.
int exe_swap(const std::string &exe_name, const std::string &folder, const std::string &bins);
int exe_swap_others(const std::string &folder, const std::string &bins, bool justme);
// Installs the downloaded level; 0 or a code.
int exe_install(const std::string &folder, const std::string &bins, bool justme, bool verbose);
// Before an update: the running program must be <install>/korva when its
// file is to be replaced (2101), and no other copy of a program file of
// the table may run (2102).
int exe_running_checks(bool needs_update, bool silent);
// True when no conflicting copy of candidate runs: of the running
// program's own file one copy (this one) may run, of any other none.
bool exe_instance_check(const std::string &self, const std::string &candidate, bool silent);
// update executable (under update_oride) with its options.
int update_executable_cmd();
