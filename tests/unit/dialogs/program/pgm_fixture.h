// A dialog for the PROGRAM tests: tst_dlg with its page "main" and a set of
// controls in known states, PROGRAM arrays made on request, and the
// recording host of the dialog tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/program/dlg_buttons.h"
#include "kernel/dialogs/program/pgm_run.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/programs/cls/cls_array.h"
#include "tests/unit/dialogs/dlg_tree_fixture.h"
#include "tests/unit/dialogs/objects/dlg_test_fixture.h"
#include "tests/unit/interp/err_capture.h"

// Builds a dialog whose controls hold fixed values, runs short PROGRAMs against it and hands back
// the return code, the built command and the name of the object reported with an error. SetUp lets
// the base class go first, installs the fake host and windows, then fills the page; TearDown
// restores the settings saved there and ends with the base class. A test passes its lines to
// run_lines, which stores them in the dialog through program and then calls the runner.
// Interpreter settings and hooks are shared state, which is why they are saved or reset around
// each test.
struct pgm_result {
    int rc = 0;
    std::string cmd, ename;
};

// The derived tests spell out results that depend on the values below, so changing a control here
// changes expected commands and conditions there.
class pgm_test : public dlg_tree_test {
protected:
    void SetUp() override
    {
        dlg_tree_test::SetUp();
        fake_host::install();
        fake_windows::install();
        dlg_program_register();
        dlg_bar_hook = dlg_bar_hooks{};
        // Both settings are saved before anything changes them, so TearDown can put back what was
        // there before the test; busy is cleared on the next lines.
        saved_guixeqcmd = setv.guixeqcmd;
        saved_busy = interp.busy;
        interp.busy = 0;
        // The runner wants this member: a dialog created without it gets return code 111 and an
        // empty command.
        add_double(dialog, "_dlg_version", 1400);
        struct ctl {
            const char *name, *klass;
            const char *text;   // null: numeric value
            double value;
            const char *alt;    // null: no altvalue member
        };
        // The text column decides the kind of value: "" makes an empty text, null makes a number.
        // The altvalue column differs in the same way, as "" still writes the member, which is how
        // cknoalt comes to fail with 9018 in option.
        const ctl ctls[] = {
            {"ed", "d_edit", "mpg weight", 0, "vars"},
            {"ed2", "d_edit", "", 0, "vars"},
            {"one", "d_edit", "word", 0, "title"},
            {"two", "d_edit", "two words", 0, "title"},
            {"q", "d_edit", "a \"b\" c", 0, "title"},
            {"vi", "d_edit", "i.rep78 mpg", 0, nullptr},
            {"nl", "d_edit", "2 5 9", 0, nullptr},
            {"nl2", "d_edit", "2 11", 0, nullptr},
            {"pop", "d_edit", "pop", 0, nullptr},
            {"hid", "d_edit", "price", 0, nullptr},
            {"dis", "d_edit", "x", 0, nullptr},
            {"cc", "d_combobox", "custom", 0, nullptr},
            {"ck", "d_checkbox", nullptr, 1, "robust"},
            {"ck0", "d_checkbox", nullptr, 0, "noconst"},
            {"cknoalt", "d_checkbox", nullptr, 0, ""},
            {"sp", "d_spinner", nullptr, 3, "level"},
            {"sp90", "d_spinner", nullptr, 90, "level"},
            {"lo", "d_spinner", nullptr, 5, nullptr},
            {"hi", "d_spinner", nullptr, 5, nullptr},
            {"lo1", "d_spinner", nullptr, 1, nullptr},
            {"hiN", "d_spinner", nullptr, 0, nullptr},
            {"w1", "d_radio", nullptr, 0, "aweight"},
            {"w2", "d_radio", nullptr, 1, "fweight"},
            {"btn", "d_button", nullptr, 0, nullptr},
        };
        for (const ctl &c : ctls) {
            cls_item *o = named_control(c.name, c.klass);
            ASSERT_NE(o, nullptr) << c.name;
            if (c.text)
                set_text(o, "value", c.text);
            else
                set_number(o, "value", c.value);
            if (c.alt)
                set_text(o, "altvalue", c.alt);
            // Written for each control, 0 as well as 1, so that neither state depends on what the
            // control's class supplies.
            set_number(o, "hidden", std::string(c.name) == "hid" ? 1 : 0);
            set_number(o, "disabled", std::string(c.name) == "dis" ? 1 : 0);
        }
        // sp equals its default (3 and 3) and sp90 does not (90 against 95), which gives default()
        // and /hidedefault one case of each.
        set_number(ctl_("sp"), "defaultval", 3);
        set_number(ctl_("sp90"), "defaultval", 95);
        // Must come after the loop, which has just written 0 here.
        set_number(ctl_("hi"), "hidden", 1);
        set_text(ctl_("ed2"), "label", "Variables:");
    }
    void TearDown() override
    {
        setv.guixeqcmd = saved_guixeqcmd;
        interp.busy = saved_busy;
        // Set to a fixed 0, as SetUp keeps no earlier value of it.
        settings_bound.dlgautoload = 0;
        dlg_bar_hook = dlg_bar_hooks{};
        dlg_action_hook = dlg_action_hooks{};
        fake_host::remove();
        dlg_tree_test::TearDown();
    }
    // A member set, or added when the class has none of that name.
    static void set_text(cls_item *o, const char *name, const char *text)
    {
        // An existing string member is changed in place; one that is absent or of another kind
        // goes through dlg_set_string. A failed ASSERT leaves only this helper, not the test that
        // called it.
        cls_item *m = cls_follow_quiet(cls_member(o, name));
        if (m && cls_kind_of(m) == CLS_STRING)
            ASSERT_EQ(cls_set_string(m, text), 0) << name;
        else
            ASSERT_EQ(dlg_set_string(o, name, text), 0) << name;
    }
    static void set_number(cls_item *o, const char *name, double x)
    {
        cls_item *m = cls_follow_quiet(cls_member(o, name));
        if (m && cls_kind_of(m) == CLS_DOUBLE)
            ASSERT_EQ(cls_set_double(m, x), 0) << name;
        else
            ASSERT_EQ(dlg_set_number(o, name, x), 0) << name;
    }
    // Takes the bare control name, so "sp" is looked up as tst_dlg.main.sp.
    cls_item *ctl_(const char *name) { return cls_follow_quiet(cls_find_simple((std::string("tst_dlg.main.") + name).c_str())); }

    // Makes (or refills) the PROGRAM name of the dialog.
    void program(const char *name, const std::vector<std::string> &lines)
    {
        if (!cls_has_member(dialog, name)) {
            ASSERT_EQ(cls_add_array_member(dialog, name), 0);
        }
        cls_item *arr = cls_follow_quiet(cls_member(dialog, name));
        while (cls_array_count(arr) >= 0)
            cls_array_pop(arr);
        for (size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(cls_array_set_string(arr, (int64_t)i, lines[i].c_str()), 0);
    }
    // Runs lines as the PROGRAM "p".
    pgm_result run_lines(const std::vector<std::string> &lines, bool report = false)
    {
        // Replaces whatever "p" held, so PROGRAMs that the lines call must be stored under other
        // names.
        program("p", lines);
        pgm_result r;
        // The call below passes no size, so the buffer is given the full PGM_CMD_MAX bytes.
        std::string buf(PGM_CMD_MAX, '\0');
        r.rc = dlg_run_program(buf.data(), cls_member(dialog, "p"), dialog, &r.ename, report);
        // Going through c_str cuts at the first NUL; otherwise the result would have the length of
        // the buffer.
        r.cmd = buf.c_str();
        return r;
    }
    // A bar button member of the dialog for action (1 to 6).
    cls_item *bar_button(int action, const char *uaction, const char *target, const char *label = "OK")
    {
        // Action indexes both arrays after subtracting 1, so it must be 1 to 6: 3 gives b_submit
        // and _dlg_btnsubmit.
        static const char *const names[] = {"b_ok", "b_cancel", "b_submit", "b_reset", "b_help", "b_copy"};
        static const char *const members[] = {"_dlg_btnok",    "_dlg_btncancel", "_dlg_btnsubmit",
                                              "_dlg_btnreset", "_dlg_btnhelp",   "_dlg_btncopy"};
        cls_item *b = add_object(dialog, names[action - 1], "d_rsrcbtn");
        EXPECT_NE(b, nullptr);
        // The dialog refers to the button by its name, held as text.
        add_string(dialog, members[action - 1], names[action - 1]);
        add_string(b, "label", label);
        // Null leaves the member out altogether, which is not the same as adding an empty one.
        if (uaction)
            add_string(b, "uaction", uaction);
        if (target)
            add_string(b, "target", target);
        return b;
    }
    uint8_t saved_guixeqcmd = 1;
    uint8_t saved_busy = 0;
};
