// The desktop's entries to the recent-files lists.
#include "include/korva/host/recent_files.h"

#include "kernel/winhost/window/recent_files.h"

void host_recent_file_note(const char *path, int rlevel) { recent_file_note(path, rlevel); }

bool host_recent_file_is_tmp(const std::string &path) { return recent_file_is_tmp(path); }

void host_recent_files_read(const char *key, std::string out[RECENT_FILES_MAX], int *count)
{
    recent_files_read(key, out, count);
}

int host_recent_files_write(const char *key, const std::string *entries, int count)
{
    return recent_files_write(key, entries, count);
}
