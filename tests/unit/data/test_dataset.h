// Set-up shared by the tests that run commands through the dispatcher on a
// small dataset: the macro store, one command-line buffer for the whole
// test program, and a started current store with its observations.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/unit/interp/err_capture.h"

// Readies the macro store and the command line (once), and makes a new
// current store holding n observations and no variables. Null when any
// step fails.
inline dsa_store *test_dataset_start(int64_t n)
{
    if (mac_capacity_ensure() != 0) return nullptr;
    if (!interp.cmdline) {
        static std::vector<char> line(mac_line_capacity());
        interp.cmdline = line.data();
        interp.line_cap = mac_line_capacity();
    }
    if (dsa_system_init() != 0) return nullptr;
    dsa_store *s = dsa_create(1, 0);
    if (!s) return nullptr;
    if (dsa_start(s) != 0 || dsa_add_obs(s, n, 1) != 0) {
        dsa_destroy(s);
        return nullptr;
    }
    return s;
}

// Runs one command line through the dispatcher; *out (when given) gets what
// it printed in the error style.
inline int test_run_line(const std::string &line, std::string *out = nullptr)
{
    err_capture cap;
    const int rc = cmd_exec_builtin_string(line.c_str());
    if (out) *out = cap.text();
    return rc;
}

// A new folder /tmp/<stem>XXXXXX for a test's files; empty on failure.
inline std::string test_temp_dir(const char *stem)
{
    std::string t = std::string("/tmp/") + stem + "XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

// Removes a test folder and everything in it; 0 on success.
inline int test_remove_dir(const std::string &dir)
{
    const std::string cmd = "rm -rf '" + dir + "'";
    return std::system(cmd.c_str());
}

// Writes bytes to a file; false when it cannot be written.
inline bool test_write_file(const std::string &path, const std::string &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A test on an empty current dataset with a folder of its own for files:
// write() puts a file there and gives its path.
class DatasetFolderTest : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    std::string dir;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        dir = test_temp_dir("korva_test_");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        dataset_clear(1);
        dsa_destroy(s);
        test_remove_dir(dir);
    }
    std::string write(const std::string &name, const std::string &bytes)
    {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(test_write_file(path, bytes)) << path;
        return path;
    }
};
