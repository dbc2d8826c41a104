// Helpers of the printing tests: the output of a shell command (poppler's
// tools read the printed PDF pages) and whether a file exists.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <string>

inline std::string run_out(const std::string &cmd)
{
    std::string out;
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

inline bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}
