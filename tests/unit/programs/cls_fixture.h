// Shared set-up of the class-system tests: the command line and macro
// store of the dispatcher tests, an empty class system before and after
// each test, and a temporary folder on the ado-path for class files.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/cls/cls_item.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/programs/fs_fixture.h"

class cls_test : public temp_tree {
protected:
    void SetUp() override
    {
        temp_tree::SetUp();
        ASSERT_NE(test_dataset_start(0), nullptr);
        cls_free_all();
        adopath_init();
        saved_ready = sysdirs.macro_ready;
        sysdirs.macro_ready = true;
        mac_store("S_ADO", (root + ";BASE").c_str());
    }
    void TearDown() override
    {
        cls_free_all();
        mac_store("S_ADO", "");
        sysdirs.macro_ready = saved_ready;
        temp_tree::TearDown();
    }
    bool saved_ready = false;
    // Writes a class file NAME.class into the folder on the ado-path.
    void class_file(const std::string &name, const std::string &text) const { write(name + ".class", text); }
    // Runs one command line; *out gets what it printed.
    int run(const std::string &line, std::string *out = nullptr) { return test_run_line(line, out); }
    // The items on the unnamed list.
    static int unnamed_items()
    {
        int n = 0;
        for (cls_item *it = cls.unnamed_head ? cls.unnamed_head->next : nullptr; it; it = it->next)
            ++n;
        return n;
    }
};
