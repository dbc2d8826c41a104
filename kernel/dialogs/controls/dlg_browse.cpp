// The BROWSE (FILE) control and the stand-alone file chooser; see
// dlg_browse.h.
#include "kernel/dialogs/controls/dlg_browse.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/controls/dlg_editbutton.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/interp/core/cmd_quote.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "platform/paths.h"

dlg_browse_state dlg_browse;

namespace {

// The most bytes a remembered directory keeps (5,287 with the terminator).
constexpr size_t DIR_BYTES = 5286;
// The most files a control's value lists.
constexpr size_t CONTROL_FILES = 100;

// The first bytes of a UTF-8 text, never cut inside a character.
std::string cut_bytes(const std::string &text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

bool is_one(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

// The starting place of a chooser: last_browse_dir, filled from the
// working directory when it is still empty.
const std::string &start_dir()
{
    if (dlg_browse.last_browse_dir.empty()) {
        std::string cwd;
        if (plat_getcwd(cwd) == 0)
            dlg_browse.last_browse_dir = cut_bytes(cwd, DIR_BYTES);
    }
    return dlg_browse.last_browse_dir;
}

// While a chooser is up the process works in chooser_work_dir; afterwards
// the directory it was left in is kept there and the kernel's own working
// directory comes back, whatever the chooser did.
class chooser_directory {
public:
    chooser_directory()
    {
        saved_ = plat_getcwd(back_) == 0;
        if (saved_ && !dlg_browse.chooser_work_dir.empty() && ::chdir(dlg_browse.chooser_work_dir.c_str()) != 0)
            dlg_browse.chooser_work_dir.clear();
    }
    ~chooser_directory()
    {
        if (!saved_)
            return;
        std::string now;
        if (plat_getcwd(now) == 0)
            dlg_browse.chooser_work_dir = cut_bytes(now, DIR_BYTES);
        if (now != back_ && ::chdir(back_.c_str()) != 0)
            dlg_note_error("the working directory " + back_ + " could not be restored\n");
    }
    chooser_directory(const chooser_directory &) = delete;
    chooser_directory &operator=(const chooser_directory &) = delete;

private:
    std::string back_;
    bool saved_ = false;
};

// The folder part of a path (the path itself when it has none).
std::string folder_of(const std::string &path)
{
    std::vector<char> dir(path.size() + 2, '\0');
    if (path_split(path.c_str(), dir.data(), nullptr) <= 0)
        return path;
    std::string d = dir.data();
    // The folder is given without its closing separator, except the root.
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    return d;
}

std::string file_part(const std::string &path)
{
    std::vector<char> dir(path.size() + 2, '\0'), file(path.size() + 2, '\0');
    path_split(path.c_str(), dir.data(), file.data());
    return file.data();
}


int browse_setfilter()
{
    cls_item *control = cls.context;
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    cls_item *filter = dlg_member_of(control, "filter");
    if (!filter) {
        dlg_debug("browse_setfilter filter not found\n");
        return 111;
    }
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    return cls_set_string(filter, text);
}

int browse_formatfilter()
{
    cls_item *control = cls.context;
    cls_item *filter = dlg_member_of(control, "filter");
    if (!filter) {
        dlg_debug("browse_formatfilter filter not found\n");
        return 111;
    }
    char text[DLG_TEXT_SIZE];
    dlg_format_string(text);
    return cls_set_string(filter, text);
}

int browse_setvalue() { return editbutton_setvalue(DLG_BROWSE_TEXT_MAX); }
int browse_append() { return editbutton_append(DLG_BROWSE_TEXT_MAX); }
int browse_prepend() { return editbutton_prepend(DLG_BROWSE_TEXT_MAX); }
int browse_insert() { return editbutton_insert(DLG_BROWSE_TEXT_MAX); }
int browse_smartinsert() { return editbutton_smartinsert(DLG_BROWSE_TEXT_MAX); }

}  // namespace

std::string browse_default_filter(bool control)
{
    static const char *const keys[] = {"FILE_TYPE_ALL_FILES", "FILE_TYPE_DTA", "FILE_TYPE_DO", "FILE_TYPE_ADO",
                                       "FILE_TYPE_TXT_FILES"};
    static const char *const patterns[] = {"*.*", "*.dta", "*.do", "*.ado", "*.txt"};
    std::string out;
    for (int k = 0; k < 5; ++k) {
        const char *text = l10n_ui_ex(k + 1, keys[k]);
        out += std::string(text ? text : keys[k]) + " (" + patterns[k] + ")|" + patterns[k] + "|";
    }
    if (control)
        out += "|";
    return out;
}

std::vector<std::string> browse_filter_entries(const std::string &filter)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < filter.size()) {
        const size_t bar = filter.find('|', at);
        if (bar == std::string::npos) {
            parts.push_back(filter.substr(at));
            break;
        }
        parts.push_back(filter.substr(at, bar - at));
        at = bar + 1;
    }
    std::vector<std::string> out;
    for (size_t k = 0; k + 1 < parts.size(); k += 2) {
        const std::string &desc = parts[k];
        std::string pattern = parts[k + 1];
        if (desc.empty() && pattern.empty())
            break;   // the double bar that ends the list
        for (char &c : pattern)
            if (c == ';')
                c = ' ';
        const std::string shown = "(" + pattern + ")";
        if (desc.size() >= shown.size() && desc.compare(desc.size() - shown.size(), shown.size(), shown) == 0)
            out.push_back(desc);
        else if (pattern.empty())
            out.push_back(desc);
        else
            out.push_back(desc + " " + shown);
    }
    return out;
}

int browse_setpath(const ctrlinfo *ci, const char *path)
{
    if (!path) {
        dlg_debug("browse_setpath path not found\n");
        return 111;
    }
    dlg_window field = dlg_member_window(ci->cck, "cwnd2");
    if (!field) {
        dlg_debug("browse_setpath edit_win not found\n");
        return 111;
    }
    cls_item *value = dlg_member_of(ci->cck, "value");
    if (!value) {
        dlg_debug("browse_setpath value not found\n");
        return 111;
    }
    // The field reports the new text as a change: its onchange runs and
    // value follows; value is set here as well for a host that does not.
    dlg_set_window_text(field, path);
    return cls_set_string(value, path);
}

bool browse_on_push(const ctrlinfo *ci)
{
    cls_item *control = ci->cck;
    const char *own = dlg_member_text(control, "filter");
    const std::string filter = own && *own ? std::string(own) : browse_default_filter(true);
    const char *defext = dlg_member_text(control, "defext");
    std::string name;
    if (const char *value = dlg_member_text(control, "value"))
        name = file_part(value);
    const bool multi = is_one(control, "multiselect");
    dlg_file_request req;
    req.owner = ci->hc;
    const char *title = dlg_member_text(control, "dialogtitle");
    req.title = title && *title ? title : nullptr;
    req.filter = filter.c_str();
    // A definition without defext() leaves the member empty.
    req.defext = defext && *defext ? defext : ".txt";
    const std::string dir = start_dir();
    req.initial_dir = dir.c_str();
    req.initial_name = name.c_str();
    req.save = is_one(control, "save");
    req.multiselect = multi;
    std::vector<std::string> paths;
    bool chosen = false;
    {
        chooser_directory around;
        chosen = dlg_file_dialog(&req, &paths);
    }
    if (!chosen || paths.empty())
        return false;
    if (!multi) {
        browse_setpath(ci, paths[0].c_str());
        dlg_browse.last_browse_dir = cut_bytes(paths[0], DIR_BYTES);
        return true;
    }
    // Each path one string token of the value by the command line's
    // quoting rule (the value is put into the dialog's command as it is), so
    // that every name reaches the command as itself: no dollar sign or
    // backquote starts a macro, no quote ends a name early, no line end
    // starts a second command. A name that no token carries refuses the
    // whole choice; the value stays as it was.
    std::string value, token;
    for (size_t k = 0; k < paths.size() && k < CONTROL_FILES; ++k) {
        if (cmd_quote_text(paths[k], token) != 0) {
            dlg_msgbox(DLG_ICON_ERROR, ci->hr ? ci->hr : ci->hc, CMD_TEXT_REFUSED, nullptr);
            return false;
        }
        if (k)
            value += ' ';
        value += token;
    }
    browse_setpath(ci, value.c_str());
    dlg_browse.last_browse_dir = cut_bytes(folder_of(paths[0]), DIR_BYTES);
    return true;
}

bool browse_folder(const ctrlinfo *ci)
{
    dlg_window owner = ci->hr ? ci->hr : ci->hc;
    std::string path;
    int answer = DLG_FOLDER_CANCELLED;
    {
        chooser_directory around;
        std::string cwd;
        plat_getcwd(cwd);
        // The chooser's own parent stays disabled while it is up.
        const bool frame = dlg_main_window() != nullptr;
        if (frame)
            dlg_disable_dialog_parent(owner, 1);
        answer = dlg_folder_dialog(owner, cwd.c_str(), &path);
        if (frame)
            dlg_disable_dialog_parent(owner, 0);
    }
    switch (answer) {
    case DLG_FOLDER_UNAVAILABLE:
        dlg_msgbox(DLG_ICON_ERROR, owner, "Unable to initialize pointer for directory browser.", nullptr);
        return false;
    case DLG_FOLDER_CHOSEN:
        browse_setpath(ci, cut_bytes(path, DIR_BYTES).c_str());
        return true;
    case DLG_FOLDER_NOT_LOCAL: {
        const std::string text = "The folder you selected, \"" + cut_bytes(path, DIR_BYTES) +
                                 "\", cannot be mapped to a local or network directory.";
        dlg_msgbox(DLG_ICON_ERROR, owner, text.c_str(), nullptr);
        return false;
    }
    default:
        return false;
    }
}

bool dlg_file_chooser(file_chooser_request *req)
{
    if (!req)
        return false;
    std::string filter(req->filter, strnlen(req->filter, sizeof req->filter));
    if (filter.empty())
        filter = browse_default_filter(false);
    const std::string own_dir(req->initial_dir, strnlen(req->initial_dir, sizeof req->initial_dir));
    const std::string dir = own_dir.empty() ? start_dir() : own_dir;
    const std::string defext(req->defext, strnlen(req->defext, sizeof req->defext));
    dlg_file_request fr;
    fr.owner = req->owner;
    fr.title = l10n_ui_ex(0, req->save ? "DLG_TITLE_SAVE" : "DLG_TITLE_OPEN");
    const std::string title = fr.title ? fr.title : "";
    fr.title = title.c_str();
    fr.filter = filter.c_str();
    fr.defext = defext.c_str();
    fr.initial_dir = dir.c_str();
    fr.save = req->save != 0;
    fr.multiselect = req->multiselect != 0;
    std::vector<std::string> paths;
    bool chosen = false;
    {
        chooser_directory around;
        chosen = dlg_file_dialog(&fr, &paths);
    }
    if (!chosen || paths.empty())
        return false;
    req->count = 0;
    for (const std::string &p : paths) {
        if (req->count >= FILE_CHOOSER_MAX_RESULTS)
            break;
        // A path that does not fit a result slot is left out.
        if (p.size() >= (size_t)FILE_CHOOSER_PATH)
            continue;
        std::memcpy(req->results[req->count], p.c_str(), p.size() + 1);
        ++req->count;
    }
    if (req->multiselect && paths.size() > 1)
        dlg_browse.last_browse_dir = cut_bytes(folder_of(paths[0]), DIR_BYTES);
    else
        dlg_browse.last_browse_dir = cut_bytes(paths[0], DIR_BYTES);
    return true;
}

dlg_member_fn browse_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"setfilter", browse_setfilter}, {"formatfilter", browse_formatfilter}, {"setvalue", browse_setvalue},
        {"append", browse_append},       {"prepend", browse_prepend},           {"insert", browse_insert},
        {"smartinsert", browse_smartinsert},
    };
    if (!name)
        return nullptr;
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return editbutton_member(name);
}
