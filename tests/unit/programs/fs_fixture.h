// A fresh temporary folder for file tests, removed with everything in it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/fs.h"

class temp_tree : public testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's, so this has to be a writable array, and
        // root can be taken only after the call.
        char tmpl[] = "/tmp/korva_ut_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override { plat_remove_tree(root.c_str(), nullptr); }
    std::string at(const std::string &rel) const { return root + "/" + rel; }
    void write(const std::string &rel, const std::string &text = "x") const
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when write returns.
        std::ofstream(at(rel)) << text;
    }
    void mkdir_(const std::string &rel) const { ::mkdir(at(rel).c_str(), 0755); }
    bool exists(const std::string &rel) const { return access(at(rel).c_str(), F_OK) == 0; }
};
