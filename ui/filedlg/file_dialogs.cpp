// The window layer's file dialogs over QFileDialog.
#include "ui/filedlg/file_dialogs.h"


#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "include/korva/host/cmdwin.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/files.h"
#include "include/korva/host/graph_save.h"
#include "include/korva/host/quote.h"
#include "include/korva/host/recent_files.h"
#include "include/korva/host/sem.h"
#include "include/korva/host/session.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/shell/gui_file_chooser.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_ui_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

std::string dialog_folder;
file_dialog_hooks_t file_dialog_hooks;

namespace {

constexpr size_t NAME_MAX_BYTES = 5285;   // the chosen name as UTF-8

std::string ui(const char *key) { return gui_msgbox_text(key); }

// The window a chooser and the boxes after it belong to: the one given,
// else the window the user asked from, taken before the chooser opens (once
// it has closed no window of the program is active until the window manager
// gives the focus back, and a box would go to the main window).
QWidget *owner_of(QWidget *given) { return gui_asking_window(given); }

void error_box(QWidget *owner, const std::string &text, const std::string &detail = std::string())
{
    gui_msgbox(GUI_MB_ERROR, owner, text.c_str(), detail.empty() ? nullptr : detail.c_str(), (const char *)nullptr);
}

bool quoted(const std::string &path, std::string *out, QWidget *owner) { return gui_quote_path(path, out, owner); }

// A command into the caller's buffer, else submitted as if typed.
void deliver(const std::string &command, std::string *out)
{
    if (out) {
        *out = command.substr(0, DIALOG_COMMAND_MAX - 1);
        return;
    }
    gui_submit_command_text(command);
}

}  // namespace

void gui_unquotable_path_box(QWidget *parent, const std::string &path)
{
    gui_msgbox(GUI_MB_ERROR, parent, host_quote_path_refused(), path.c_str(), (const char *)nullptr);
}

void gui_unquotable_text_box(QWidget *parent, const std::string &text)
{
    gui_msgbox(GUI_MB_ERROR, parent, host_quote_refusal(), text.c_str(), (const char *)nullptr);
}

bool gui_quote_path(const std::string &path, std::string *out, QWidget *parent)
{
    if (host_quote_path(path, *out) == 0)
        return true;
    gui_unquotable_path_box(parent, path);
    return false;
}

namespace {

file_dialog_request request(QWidget *owner, bool save, const char *pattern, const std::vector<const char *> &keys,
                            const char *ext)
{
    file_dialog_request r;
    r.owner = owner;
    r.save = save;
    r.title = ui(save ? "DLG_TITLE_SAVE" : "DLG_TITLE_OPEN");
    r.filters = file_dialog_filters(pattern, keys);
    r.default_ext = ext ? ext : "";
    r.must_exist = !save;
    r.confirm_overwrite = save;
    return r;
}

// The frame of every dialog: it starts in dialog_folder and leaves it where
// the user ended, confirmed or not.
file_dialog_answer run(const file_dialog_request &r)
{
    file_dialog_answer a;
    a.folder = dialog_folder;
    file_dialog_show(r, &a);
    if (!a.folder.empty())
        dialog_folder = a.folder.substr(0, DIALOG_FOLDER_MAX - 1);
    if (a.path.size() > NAME_MAX_BYTES)
        a.path.resize(NAME_MAX_BYTES);
    return a;
}

// Whether a save would replace a file: a new file made exclusively means
// none was there (it is removed again); any failure counts as existing.
bool save_target_exists(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    host_file_unlink(path.c_str());
    return false;
}

// One "description|patterns|" pair as a file-dialog entry. The dialog
// reads the patterns between the entry's last parentheses, split at
// blanks only, so "(*.do;*.ado)" would match no file: the description
// loses its own pattern list and gets the pair's patterns, blank-separated.
std::string filter_entry(std::string desc, const std::string &pats)
{
    if (const size_t open = desc.rfind(" ("); open != std::string::npos && !desc.empty() && desc.back() == ')')
        desc.resize(open);
    std::string list;
    for (char c : pats) {
        if (c == ';' || c == ' ') {
            if (!list.empty() && list.back() != ' ')
                list += ' ';
        } else {
            list += c;
        }
    }
    while (!list.empty() && list.back() == ' ')
        list.pop_back();
    return desc + " (" + list + ")";
}

}  // namespace

std::vector<std::string> gui_filter_entries(const std::string &filter)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < filter.size()) {
        const size_t bar = filter.find('|', pos);
        if (bar == std::string::npos || bar == pos)
            break;
        const size_t bar2 = filter.find('|', bar + 1);
        if (bar2 == std::string::npos)
            break;
        out.push_back(filter_entry(filter.substr(pos, bar - pos), filter.substr(bar + 1, bar2 - bar - 1)));
        pos = bar2 + 1;
    }
    return out;
}

std::vector<std::string> file_dialog_filters(const char *pattern, const std::vector<const char *> &keys)
{
    std::vector<std::string> out;
    const std::string p = pattern ? pattern : "";
    size_t pos = 0, k = 0;
    while (pos < p.size()) {
        const size_t bar = p.find('|', pos);
        if (bar == std::string::npos || bar == pos)
            break;
        std::string desc = p.substr(pos, bar - pos);
        const size_t bar2 = p.find('|', bar + 1);
        if (bar2 == std::string::npos)
            break;
        const size_t s = desc.find("%s");
        if (s != std::string::npos)
            desc.replace(s, 2, k < keys.size() ? ui(keys[k]) : std::string());
        ++k;
        out.push_back(filter_entry(desc, p.substr(bar + 1, bar2 - bar - 1)));
        pos = bar2 + 1;
    }
    return out;
}

void file_dialog_show(const file_dialog_request &r, file_dialog_answer *a)
{
    a->accepted = false;
    if (file_dialog_hooks.choose) {
        file_dialog_hooks.choose(r, a);
        return;
    }
    if (!gui_msgbox_can_show())
        return;   // nobody can choose: as if cancelled
    GuiFileChooser dlg(gui_asking_window(r.owner), QString::fromStdString(r.title));
    dlg.setDirectory(QString::fromStdString(!r.initial_folder.empty() ? r.initial_folder
                                            : dialog_folder.empty() ? QDir::currentPath().toStdString()
                                                                    : dialog_folder));
    if (r.folder) {
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.multiple ? QFileDialog::ExistingFiles
                        : r.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        QStringList filters;
        for (const std::string &f : r.filters)
            filters << QString::fromStdString(f);
        dlg.setNameFilters(filters);
        if (!filters.isEmpty())
            dlg.selectNameFilter(r.filter_index >= 1 && r.filter_index <= filters.size() ? filters[r.filter_index - 1]
                                                                                         : filters.front());
        dlg.setDefaultSuffix(QString::fromStdString(r.default_ext));
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.confirm_overwrite);
        if (!r.initial_name.empty())
            dlg.selectFile(QString::fromStdString(r.initial_name));
    }
    // The suffix follows the filter chosen when the caller gave none.
    if (!r.folder && r.default_ext.empty())
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString &filter) {
            const qsizetype star = filter.indexOf("*.");
            const qsizetype close = filter.indexOf(')', star);
            // One pattern of one extension gives the suffix; a list of
            // patterns or "*.*" gives none.
            const QString ext = star >= 0 && close > star ? filter.mid(star + 2, close - star - 2) : QString();
            const bool single = !ext.isEmpty() && !ext.contains(' ') && !ext.contains('*') && !ext.contains(';');
            dlg.setDefaultSuffix(single ? ext : QString());
        });
    if (!r.folder && r.default_ext.empty() && !r.filters.empty())
        emit dlg.filterSelected(QString::fromStdString(r.filters.front()));
    const bool ok = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
    a->folder = dlg.directory().absolutePath().toStdString();
    if (!ok)
        return;
    a->accepted = true;
    a->path = dlg.selectedFiles().front().toStdString();
    for (const QString &f : dlg.selectedFiles())
        a->paths.push_back(f.toStdString());
    const qsizetype idx = QStringList(dlg.nameFilters()).indexOf(dlg.selectedNameFilter());
    a->filter_index = idx >= 0 ? (int)idx + 1 : 1;
}

void win_choose_folder()
{
    file_dialog_request r;
    r.owner = owner_of(nullptr);
    r.folder = true;
    file_dialog_answer a = run(r);
    if (!a.accepted)
        return;
    if (a.path.empty()) {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "The folder you selected, \"%s\", cannot be mapped to a local or network directory.",
                      a.path.c_str());
        gui_msgbox_plain(GUI_MB_ERROR, r.owner, text, nullptr, (const char *)nullptr);
        return;
    }
    std::string q;
    if (quoted(a.path, &q, r.owner))
        deliver("cd " + q, nullptr);
}

void win_insert_file_name()
{
    file_dialog_request r = request(owner_of(nullptr), false, "%s (*.dta)|*.dta|%s (*.*)|*.*||",
                                    {"FILE_TYPE_DTA_FILES", "FILE_TYPE_ALL_FILES"}, "dta");
    r.must_exist = false;
    r.confirm_overwrite = true;
    file_dialog_answer a = run(r);
    if (!a.accepted)
        return;
    std::string q;
    if (!quoted(a.path, &q, r.owner))
        return;
    // Into the Command window at its caret, in place of its selection, for
    // the user to go on with the line; with no Command window the pieces
    // become part of the line being typed.
    if (const command_window_editor_t &editor = host_cmdwin_editor(); editor.insert) {
        editor.insert((" " + q + " ").c_str());
        return;
    }
    host_session_push_text((" " + q + " ").c_str());
}

void file_open_dialog(QWidget *given, std::string *out)
{
    QWidget *owner = owner_of(given);
    if (host_data_changed() && !gui_confirm_lose_changed_data(owner))
        return;
    file_dialog_answer a = run(request(owner, false, "%s (*.dta)|*.dta|%s (*.*)|*.*||",
                                       {"FILE_TYPE_DTA_FILES", "FILE_TYPE_ALL_FILES"}, "dta"));
    std::string q;
    if (a.accepted && quoted(a.path, &q, owner))
        deliver("use " + q + ", clear", out);
}

void win_do_dialog()
{
    QWidget *owner = owner_of(nullptr);
    file_dialog_answer a = run(request(owner, false, "%s (*.do)|*.do|%s (*.*)|*.*||",
                                       {"FILE_TYPE_DO_FILES", "FILE_TYPE_ALL_FILES"}, "do"));
    std::string q;
    if (a.accepted && quoted(a.path, &q, owner))
        deliver("do " + q, nullptr);
}

bool file_save_dialog(QWidget *given, std::string *out)
{
    QWidget *owner = owner_of(given);
    file_dialog_answer a =
        run(request(owner, true, "%s (*.dta)|*.dta|%s (*.dta)|*.dta|%s (*.dta)|*.dta|%s (*.*)|*.*||",
                    {"FILE_TYPE_DTA", "FILE_TYPE_DTA_13", "FILE_TYPE_DTA_12", "FILE_TYPE_ALL_FILES"}, "dta"));
    if (!a.accepted)
        return false;
    std::string q;
    if (!quoted(a.path, &q, owner))
        return false;
    const bool old = a.filter_index == 2 || a.filter_index == 3;
    std::string command = std::string(old ? "saveold " : "save ") + q;
    const bool replace = save_target_exists(a.path);
    if (replace)
        command += ", replace";
    if (old) {
        char opt[64];
        std::snprintf(opt, sizeof opt, "%s version(%d)", replace ? "" : ",", a.filter_index == 2 ? 13 : 12);
        command += opt;
    }
    deliver(command, out);
    return true;
}

bool save_as_prompt(QWidget *given, std::string *out)
{
    QWidget *owner = owner_of(given);
    std::string name = host_data_filename().substr(0, 5400);
    if (name.empty())
        return file_save_dialog(owner, nullptr);
    const std::string question =
        gui_format_ui_ex("SAVE_MSGBOX_OVERWRITE_EXISTING_FILE_MSGFMT", "%s", name.c_str()).toStdString();
    if (gui_msgbox(GUI_MB_QUESTION, owner, question.empty() ? name.c_str() : question.c_str(), nullptr,
                   (const char *)nullptr) != 0)
        return false;
    std::string q;
    if (!quoted(name, &q, owner))
        return false;
    deliver("save " + q + ", replace", out);
    return true;
}

int graph_write_asis(gr_device *dev, const std::string &file, QWidget *given)
{
    QWidget *owner = owner_of(given);
    int err = 0;
    const int rc = host_graph_write_asis(dev, file.c_str(), &err);
    if (rc == 0)
        return 0;
    if (rc == HOST_ASIS_NO_LIST) {
        const std::string t = gui_format_ui_ex("GRAPH_MSGBOX_COULD_NOT_SAVE_GRAPH_MSGFMT", "%s", file.c_str()).toStdString();
        error_box(owner, t.empty() ? file : t);
    } else if (err != 0 || rc == 608) {
        // The file could not be made.
        error_box(owner, rc == 608 || err == EACCES || err == EISDIR || err == EROFS ? "File is read only or is a directory:"
                  : err == ENOENT                                             ? "Path or file not found:"
                  : err == EMFILE                                             ? "Too many open files:"
                                                                              : "File error, could not save graph:",
                  file);
    } else {
        error_box(owner, rc == 699 ? "Insufficient disk space:" : "File error, could not save graph:", file);
    }
    return 1;
}

bool win_export_dialog(gr_device *dev, bool save_as, QWidget *given)
{
    QWidget *owner = owner_of(given);
    const host_graph_save_info info = host_graph_save_info_of(dev);
    if (!dev || !info.shown || !info.drawing) {
        gui_msgbox(GUI_MB_INFO, owner, "There is no current graph to save.", nullptr, (const char *)nullptr);
        return false;
    }
    enum fmt { SEM, GPH, ASIS, EMF, WMF, PNG, TIF, PS, EPS_PREVIEW, EPS, PDF, SVG };
    static const char *const ext_of[] = {"KRSEM", "GPH", "GPH", "EMF", "WMF", "PNG", "TIF", "PS", "EPS", "EPS", "PDF", "SVG"};
    static const std::vector<const char *> nine = {"FILE_TYPE_EMF", "FILE_TYPE_WINDOWS_METAFILE", "FILE_TYPE_PNG",
                                                   "FILE_TYPE_TIFF", "FILE_TYPE_PS", "FILE_TYPE_EPS_TIFF_PREVIEW",
                                                   "FILE_TYPE_EPS", "FILE_TYPE_PDF", "FILE_TYPE_SVG"};
    const char *nine_pattern = "%s (*.emf)|*.emf|%s (*.wmf)|*.wmf|%s (*.png)|*.png|%s (*.tif)|*.tif|%s (*.ps)|*.ps|"
                               "%s (*.eps)|*.eps|%s (*.eps)|*.eps|%s (*.pdf)|*.pdf|%s (*.svg)|*.svg||";
    const bool sem = info.sem;
    const bool named = !sem && !info.name.empty();
    std::vector<fmt> formats;
    std::vector<const char *> keys;
    std::string pattern;
    if (sem) {
        formats = {SEM};
        keys = {"FILE_TYPE_KRSEM"};
        pattern = "%s (*.krsem)|*.krsem|";
    } else if (named) {
        formats = {GPH, ASIS};
        keys = {"FILE_TYPE_GPH", "FILE_TYPE_GPH_ASIS"};
        pattern = "%s (*.gph)|*.gph|%s (*.gph)|*.gph|";
    } else {
        formats = {ASIS};
        keys = {"FILE_TYPE_GPH_ASIS"};
        pattern = "%s (*.gph)|*.gph|";
    }
    for (fmt f : {EMF, WMF, PNG, TIF, PS, EPS_PREVIEW, EPS, PDF, SVG})
        formats.push_back(f);
    keys.insert(keys.end(), nine.begin(), nine.end());
    pattern += nine_pattern;

    std::string chosen;
    fmt format = formats.front();
    if (save_as || info.last_file.empty()) {
        file_dialog_request r = request(owner, true, pattern.c_str(), keys, "");
        r.initial_name = !info.last_file.empty() ? info.last_file : info.name;
        file_dialog_answer a = run(r);
        if (!a.accepted)
            return false;
        chosen = a.path;
        const int i = a.filter_index >= 1 && a.filter_index <= (int)formats.size() ? a.filter_index : 1;
        format = formats[(size_t)i - 1];
    } else {
        chosen = info.last_file;
    }
    // The name remembered is the one the dialog gave; the one used gains
    // the format's extension when it has none. A typed ending that names an
    // export format gives that format, as graph export decides by the
    // ending; any other ending is the user's and stays as typed (the file
    // is written in the chosen type).
    std::string file = chosen;
    const size_t slash = file.rfind('/');
    const size_t dot = file.rfind('.');
    const bool has_ending = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                            dot + 1 < file.size();
    if (!has_ending) {
        file += std::string(".") + ext_of[format];
    } else if (!sem) {
        std::string ending = file.substr(dot + 1);
        for (char &c : ending)
            c = (char)std::tolower((unsigned char)c);
        static const struct {
            const char *ending;
            fmt format;
        } by_ending[] = {{"png", PNG}, {"tif", TIF}, {"tiff", TIF}, {"ps", PS}, {"eps", EPS},
                         {"pdf", PDF}, {"svg", SVG}, {"emf", EMF}, {"wmf", WMF}};
        for (const auto &e : by_ending)
            if (ending == e.ending) {
                // The EPS type with a preview keeps its preview.
                if (!(e.format == EPS && format == EPS_PREVIEW))
                    format = e.format;
            }
        if (ending == "gph" && format != GPH && format != ASIS)
            format = formats.front();
    }
    // A target that is no regular file is refused before anything is
    // remembered or written.
    if (gui_refuse_irregular(owner, QString::fromStdString(file)))
        return false;
    // Metafiles are never written here: their name is not remembered, so
    // the window is not titled with a file that was not saved and the next
    // Save asks for a name again.
    if (format != EMF && format != WMF)
        host_graph_set_last_file(dev, chosen.c_str());
    std::string q;
    if (!quoted(file, &q, owner))
        return false;

    switch (format) {
    case GPH: {
        std::string command = "graph save " + info.name + " " + q;
        if (gui_file_opens(QString::fromStdString(file)))
            command += ", replace";
        if (gui_graph_editor_editing()) {
            int rc = 0;
            return host_session_run_now(command.c_str(), &rc, 1) && rc == 0;
        }
        gui_submit_command_text(command);
        return true;
    }
    case SEM: {
        // The model's Save runs at once, its parts quoted by the signal's
        // rule; a diagram's name that the rule cannot carry saves nothing.
        std::string statement;
        if (!host_sem_signal_statement(info.name.c_str(), "Save", file.c_str(), "", &statement)) {
            gui_unquotable_text_box(owner, info.name);
            return false;
        }
        if (statement.size() + 100 <= host_session_line_capacity() || host_session_line_capacity() == 0) {
            int rc = 0;
            if (host_session_run_now(statement.c_str(), &rc, 0) && rc == 0)
                host_recent_file_note(file.c_str(), -1);
        }
        return true;
    }
    case PNG: case TIF: case PS: case EPS_PREVIEW: case EPS: case PDF: case SVG: {
        static const char *const opts[] = {", as(png) replace", ", as(tif) replace", ", as(ps) replace",
                                           ", as(eps) preview(on) replace", ", as(eps) preview(off) replace",
                                           ", as(pdf) replace", ", as(svg) replace"};
        gui_submit_command_text("graph export " + q + opts[format - PNG]);
        return false;
    }
    case ASIS: {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        graph_write_asis(dev, file, owner);
        QGuiApplication::restoreOverrideCursor();
        return false;
    }
    case EMF:
    case WMF:
    default: {
        // Windows metafiles have no writer on this platform.
        const std::string t = gui_format_ui_ex(format == EMF ? "GRAPH_MSGBOX_COULD_NOT_SAVE_EMF_MSGFMT.WIN"
                                                             : "GRAPH_MSGBOX_COULD_NOT_SAVE_WMF_MSGFMT.WIN",
                                               "%s", file.c_str())
                                  .toStdString();
        error_box(owner, t.empty() ? file : t);
        return false;
    }
    }
}
