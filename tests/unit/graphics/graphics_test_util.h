// Helpers of the graph export and printing tests: the output of a shell
// command (poppler's tools read the written pages), a file's bytes, whether
// a file exists, the print jobs' temporary files in a folder, and the bytes
// of a device's recorded drawing; and the fixture of tests that draw on
// the static device and export what it recorded.
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/interp/settings/set_cmd.h"
#include "tests/unit/data/test_dataset.h"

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

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The print jobs' temporary PDF files ("kor" and six letters) in dir, or -1
// when it cannot be read.
inline int print_spool_files(const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (!d) return -1;
    int n = 0;
    while (dirent *e = readdir(d))
        if (std::strncmp(e->d_name, "kor", 3) == 0 && std::strlen(e->d_name) == 9) ++n;
    closedir(d);
    return n;
}

// The bytes of the drawing dev has recorded, read from its start (empty
// after a failed rewind, which the test reports).
inline std::string recorded_graph(gr_device *dev)
{
    std::string bytes;
    if (dl_reopen(&dev->dl)) return bytes;
    for (int c = dl_read_u8(&dev->dl); c >= 0; c = dl_read_u8(&dev->dl)) bytes.push_back(static_cast<char>(c));
    return bytes;
}

// A dataset and a folder with rendering off, so that the static device only
// records; the device is freed afterwards.
class GraphRecordTest : public DatasetFolderTest {
protected:
    void SetUp() override
    {
        DatasetFolderTest::SetUp();
        saved_graphics = set_shared.graphics;
        set_shared.graphics = 0;
    }
    void TearDown() override
    {
        gr_device_free(gr_static_device());
        set_shared.graphics = saved_graphics;
        DatasetFolderTest::TearDown();
    }
    // The static device's recorded drawing written as the graph file name
    // in the folder; its path.
    std::string save_graph(const char *name)
    {
        const std::string bytes = recorded_graph(gr_static_device());
        EXPECT_FALSE(bytes.empty());
        return write(name, bytes);
    }
    decltype(set_shared.graphics) saved_graphics{};
};
