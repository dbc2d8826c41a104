// Set-up shared by the tests that run commands through the dispatcher on a
// small dataset: the macro store, one command-line buffer for the whole
// test program, and a started current store with its observations.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/data/dsa_store.h"
#include "kernel/data/dsa_vars.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/macro_store.h"
#include "kernel/interp/prefix_cmds.h"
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
