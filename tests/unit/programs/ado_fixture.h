// A temporary folder whose "base" and "plus" subfolders are the BASE and
// PLUS system folders for the test; the system folders are put back
// afterwards.
#pragma once
#include "fs_fixture.h"
#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/files/adopath.h"

class ado_tree : public temp_tree {
protected:
    sysdir_state saved;
    void SetUp() override
    {
        temp_tree::SetUp();
        // Start-up's own folder setup runs first, so that the folders set
        // below are the ones the walks see.
        adopath_init();
        saved = sysdirs;
        mkdir_("base");
        mkdir_("plus");
        sysdirs.base = at("base") + "/";
        sysdirs.plus = at("plus") + "/";
        sysdirs.macro_ready = false;
    }
    void TearDown() override
    {
        sysdirs = saved;
        temp_tree::TearDown();
    }
};
