// Folders the kernel asks the operating system for: the user's home, the
// executable's folder, the temporary folder and the current folder. Each
// routine fills a string and returns 0, or non-zero when the folder cannot
// be had.
#pragma once
#include <string>

// The home folder: HOME when set and not empty, else the password
// database entry of the current user. No trailing "/" is added.
int plat_home_dir(std::string &out);
// A base folder of the desktop's file layout: the absolute path in the
// environment variable env (XDG_CONFIG_HOME, XDG_DATA_HOME …), else the
// home folder with under_home appended (".config", ".local/share"); no
// trailing "/".
int plat_xdg_dir(const char *env, const char *under_home, std::string &out);
// The home folder of a named user from the password database.
int plat_user_home(const char *user, std::string &out);
// The folder of the running executable (/proc/self/exe), ending in "/".
int plat_exe_dir(std::string &out);
// The temporary folder: KORVATMP, else TMPDIR, else /tmp; blanks at both
// ends removed, a relative name made absolute from the current folder, and
// "/" appended.
int plat_temp_dir(std::string &out);
// The current folder, without a trailing "/" (except for "/" itself).
int plat_getcwd(std::string &out);
// The process identifier.
long plat_pid();
// The kernel release and the machine type of the running system (uname).
int plat_os_release(std::string &out);
int plat_machine(std::string &out);

// The same texts in caller buffers of size bytes (cut to fit):
// the absolute working folder without a trailing separator ("/" stays
// "/"); false, with the empty text, when the system cannot tell it.
bool cwd_text(char *buffer, int size);
// The operating system's user name; the empty text when unknown.
char *user_name(char *buffer, int size);
// 0 with the host name in buffer (at most size - 1 bytes); non-zero, with
// the empty text, when the name cannot be had.
int net_hostname(char *buffer, int size);
