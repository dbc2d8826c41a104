// The internal command _dialog: create, run, show and discard.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "kernel/dialogs/commands.h"
#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/objects/dlg_life.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/dialogs/objects/dlg_table.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_item.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr int NAME_CHARS_MAX = 32;
constexpr size_t DIALOG_NAME_MAX = 128;   // bytes of a dialog object's name
constexpr int MESSAGE_SIZE = 5400;        // the __MESSAGE word, 5,399 bytes
constexpr const char SUFFIX[] = "_dlg";
constexpr const char NAME_SPECIALS[] = "\\!@#$%^&*()-+=[]{}:;,~<>?/|.'\"";

int utf8_chars(const std::string &s)
{
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The name rule of the subcommands' defname and dlgname: 198 after the
// name message when the token is no valid name.
int check_name(const std::string &token)
{
    if (utf8_chars(token) > NAME_CHARS_MAX)
        return err_name_msg(1, token.c_str());
    if (token.empty() || token.find_first_of(NAME_SPECIALS) != std::string::npos)
        return err_nothing_found_name(token.c_str());
    return 0;
}

int name_too_long()
{
    disp_text_at(LEVEL_ERROR, "Dialog name too long\n");
    return 198;
}

// The definition's file name for a defname: predict, estat and mfx are
// chosen by the last estimation (301 without it).
int file_name_of(const std::string &defname, std::string *out)
{
    char name[DLG_NAME_SIZE] = {};
    bool found = true;
    if (defname == "predict")
        found = dlg_predict_name(name);
    else if (defname == "estat")
        found = dlg_estat_name(name);
    else if (defname == "mfx")
        found = dlg_mfx_name(name);
    else
        std::snprintf(name, sizeof name, "%s", defname.c_str());
    if (!found)
        return err_report(301);
    *out = name;
    return 0;
}

// create and show: the definition, the dialog's name and the options, then
// the load.
int load_dialog(bool allow_dlgname, std::string *dialog_name)
{
    const std::string defname = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (int rc = check_name(defname))
        return rc;
    std::string file;
    if (int rc = file_name_of(defname, &file))
        return rc;
    std::string dlgname;
    const std::string next = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (next == ",") {
        tok_push_back(&interp.parse);
    } else if (!next.empty()) {
        if (!allow_dlgname)
            return err_report(198);
        if (int rc = check_name(next))
            return rc;
        dlgname = next;
    }
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED))
        return rc;
    parse_ctx tok{};
    char base[DLG_NAME_SIZE] = {};
    if (dlgname.empty() && !opt_string_arg(&tok, &syntax_global, "__NAME", 6, base, sizeof base, 1))
        return 909;
    const bool debug = opt_switch(&tok, &syntax_global, "debug", 5, 0) == 1;
    std::unique_ptr<char[]> message(new char[MESSAGE_SIZE]());
    if (!opt_string_arg(&tok, &syntax_global, "__MESSAGE", 9, message.get(), MESSAGE_SIZE, 1))
        return 909;
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    if (dlgname.empty()) {
        const std::string b = base[0] ? std::string(base) : file;
        if (b.size() + std::strlen(SUFFIX) > DIALOG_NAME_MAX)
            return name_too_long();
        dlgname = b + SUFFIX;
    }
    std::unique_ptr<dlg_def> def(new dlg_def());
    std::snprintf(def->file_name, sizeof def->file_name, "%s", file.c_str());
    std::snprintf(def->dialog_name, sizeof def->dialog_name, "%s", dlgname.c_str());
    *dialog_name = dlgname;
    const int rc = dlg_load_definition(def.get(), debug, false, false, message.get());
    // A dialog opened by the interface shows its own box; the command names
    // the file it did not find.
    if (rc == 601 && def->not_found[0])
        file_error_msg(def->not_found, "not found");
    return rc;
}

int dialog_run()
{
    const std::string name = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (int rc = check_name(name))
        return rc;
    if (*tok_next(&interp.parse, TOK_SEP_COMMAND))
        return 101;
    const int rc = dlg_instance_create(name.c_str(), 0, nullptr, 0);
    return rc ? rc : interp_break_code();
}

int dialog_discard()
{
    std::string name = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (!name.empty() && name[0] == '"')
        name.erase(0, 1);
    if (!name.empty()) {
        // The whole name counts: a name that agrees with an entry only in
        // its first bytes is another dialog.
        if (name.size() > DIALOG_NAME_MAX)
            return 111;
        const int i = dlg_table_find(name.c_str());
        if (i < 0 || !dlg_on_screen(name.c_str()))
            return 111;
        dlg_destroy(cls_follow_quiet(cls_global(name.c_str())), DLG_CLOSE_CANCEL);
        // The teardown may have changed the table.
        const int j = dlg_table_find(name.c_str());
        if (j >= 0)
            dlg_table_drop(j);
        return 0;
    }
    for (int i = 0; i < dlg_table.count; ++i) {
        const std::string entry = dlg_table.names[i];
        if (!dlg_on_screen(entry.c_str()))
            continue;
        dlg_destroy(cls_follow_quiet(cls_global(entry.c_str())), DLG_CLOSE_CANCEL);
        cls_item *it = cls_global(entry.c_str());
        if (it && cls_kind_of(it) != CLS_CLASSTYPE)
            cls_drop_global(entry.c_str(), false);
    }
    dlg_table_clear();
    return 0;
}

}  // namespace

int cmd_dialog(int)
{
    const std::string sub = tok_next(&interp.parse, TOK_SEP_COMMAND);
    std::string name;
    if (sub == "create")
        return load_dialog(true, &name);
    if (sub == "show") {
        if (int rc = load_dialog(false, &name))
            return rc;
        // Break stops the dialog's start-up actions; the command says so.
        const int rc = dlg_instance_create(name.c_str(), 0, nullptr, 0);
        return rc ? rc : interp_break_code();
    }
    if (sub == "run")
        return dialog_run();
    if (sub == "discard")
        return dialog_discard();
    return err_report(198);
}
