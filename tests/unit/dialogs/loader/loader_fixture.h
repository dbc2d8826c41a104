// Set-up of the definition loader's tests: the class-system test folder on
// the ado-path for the .dlg and .idlg files, a zeroed definition record per
// parse, and what the parse printed.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/programs/cls_fixture.h"

class loader_test : public cls_test {
protected:
    std::unique_ptr<dlg_def> def;

    void SetUp() override
    {
        cls_test::SetUp();
        interp.debug = 0;
        dlg_loader.last_pos = dlg_pos{0, 0, 0, 0};
        // The interface texts the loader looks up, in the folder on the
        // ado-path, read afresh.
        write("ui_ex.resource", "PDIALOG_MSGBOX_INVALID_OS_FMT bad system {0}\n"
                                "PDIALOG_MSGBOX_DIALOG_NOT_FOR_OS not for this system\n"
                                "PDIALOG_MSGBOX_KORVA_BUSY_1 busy now\n"
                                "PDIALOG_MSGBOX_KORVA_BUSY_2 try later\n"
                                "BTN_SUBMIT Send\n");
        l10n_cache_clear();
    }
    void TearDown() override
    {
        if (def)
            dlg_def_free(def.get());
        def.reset();
        interp.debug = 0;
        l10n_cache_clear();
        cls_test::TearDown();
    }
    // A definition file NAME.dlg (or NAME.idlg) in the folder on the ado-path.
    void dlg_file(const std::string &name, const std::string &text) const { write(name + ".dlg", text); }
    void idlg_file(const std::string &name, const std::string &text) const { write(name + ".idlg", text); }
    // Parses NAME.dlg into a fresh record; *out gets what was printed.
    int parse(const std::string &name, std::string *out = nullptr, bool debug = false)
    {
        if (def)
            dlg_def_free(def.get());
        def.reset(new dlg_def());
        std::snprintf(def->file_name, sizeof def->file_name, "%s", name.c_str());
        std::snprintf(def->dialog_name, sizeof def->dialog_name, "%s_dlg", name.c_str());
        interp.debug = debug ? 1 : 0;
        err_capture cap;
        const int rc = dlg_read_definition(def.get(), false);
        interp.debug = 0;
        if (out)
            *out = cap.text();
        return rc;
    }
    // Parses a definition made of a VERSION line, a POSITION line and body.
    int parse_body(const std::string &body, std::string *out = nullptr)
    {
        dlg_file("t", "VERSION 14.0\nPOSITION . . 400 200\n" + body);
        return parse("t", out);
    }
    // Parses one control statement on a page of its own.
    int parse_control(const std::string &stmt, std::string *out = nullptr)
    {
        return parse_body("DIALOG main\nBEGIN\n" + stmt + "\nEND\n", out);
    }
    // The record of the one control of the first page.
    template <class R>
    const R *control(int i = 0) const
    {
        return static_cast<const R *>(def->pages[0]->controls[i].record);
    }
};
