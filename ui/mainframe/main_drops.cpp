// Dropped files and the opening of a file by its kind.
#include "ui/mainframe/main_drops.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstring>


#include "include/korva/host/dataset.h"
#include "include/korva/host/doedit_windows.h"
#include "include/korva/host/quote.h"
#include "include/korva/host/texts.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/mainframe/main_frame.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/textwin/text_window.h"
#include "ui/viewer/viewer_frame.h"
#include "ui/viewer/viewer_links.h"

namespace {

// The path as the one string token of its command: graph use and
// sembuilder read their line again through macro expansion, so their names
// follow the path rule; use, do, run, doedit and view read it once and take
// any name a string token holds. False, after the box that says why, for a
// name the rule refuses.
bool quoted_for(const std::string &path, bool read_again, std::string *out)
{
    if ((read_again ? host_quote_path(path, *out) : host_quote_text(path, *out)) == 0)
        return true;
    if (read_again)
        gui_unquotable_path_box(nullptr, path);
    else
        gui_unquotable_text_box(nullptr, path);
    return false;
}

// The extension of a path (from its last "." after the last "/"), lower
// case, a closing double quote left off; empty without one.
std::string extension_of(const std::string &path)
{
    std::string p = path;
    if (!p.empty() && p.back() == '"')
        p.pop_back();
    const size_t slash = p.find_last_of('/');
    const size_t dot = p.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = p.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return ext;
}

bool one_of(const std::string &ext, std::initializer_list<const char *> list)
{
    for (const char *e : list)
        if (ext == e)
            return true;
    return false;
}

std::string ui_ex_text(const char *key)
{
    char buf[512];
    host_text("ui_ex", key, buf, sizeof buf);
    return buf;
}

// use of a dataset: when the data in memory changed, Save runs the Save
// dialog, which submits its own save command ahead of the use (a cancelled
// dialog submits nothing), Don't Save replaces the data, Cancel stops.
bool submit_use(const std::string &quoted)
{
    std::string options;
    if (host_data_changed()) {
        const std::string save = ui_ex_text("BTN_SAVE"), dont = ui_ex_text("BTN_DONT_SAVE"),
                          cancel = ui_ex_text("BTN_CANCEL");
        const std::string text = ui_ex_text("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_SAVE_1"),
                          detail = ui_ex_text("MSGBOX_DATA_HAVE_CHANGED_CONFIRM_SAVE_2");
        const int answer = gui_msgbox(GUI_MB_WARNING, main_frame(), text.c_str(), detail.c_str(), save.c_str(),
                                      dont.c_str(), cancel.c_str(), (const char *)nullptr);
        if (answer == 0) {
            if (!file_save_dialog(main_frame(), nullptr))
                return false;
        } else if (answer == 1) {
            options = ", clear";
        } else {
            return false;
        }
    }
    gui_submit_command_text("use " + quoted + options);
    return true;
}

// The current folder as the project manager takes it: ending in "/", empty
// when it cannot be read.
std::string project_folder()
{
    std::string dir = QDir::currentPath().toUtf8().toStdString();
    if (dir.empty())
        return dir;
    if (dir.size() > FILE_KIND_NAME_MAX)
        dir.resize(FILE_KIND_NAME_MAX);
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

}  // namespace

bool gui_open_file_by_kind(const char *path, int kind, QWidget **out)
{
    if (out)
        *out = nullptr;
    if (!path)
        return false;
    // Kinds that open through a command line take only a name it carries.
    std::string quoted;
    if ((kind == 2 || kind == 3 || kind == 5) && !quoted_for(path, kind != 2, &quoted))
        return false;
    if (kind == 4 && !viewer_file_token(path, &quoted, nullptr))
        return false;
    switch (kind) {
    case 1: {
        void *frame = host_doedit_open(path);
        if (out)
            *out = static_cast<QWidget *>(frame);
        return frame != nullptr;
    }
    case 2:
        return submit_use(quoted);
    case 3:
        gui_submit_command_text("graph use " + quoted);
        return true;
    case 4:
        // As the text after view: a file name is viewed, not searched for.
        return viewer_results_link(-2, quoted.c_str(), TextWindow::OpenHere);
    case 5:
        gui_submit_command_text("sembuilder " + quoted);
        return true;
    case 6: {
        if (!gui_file_opens(QString::fromUtf8(path)))
            return false;
        QWidget *frame = gui_doedit_open_file(path, project_folder().c_str(), 0);
        if (out)
            *out = frame;
        return frame != nullptr;
    }
    default:
        return false;
    }
}

int main_drop_command(const std::string &path, Qt::KeyboardModifiers mods, std::string *out)
{
    out->clear();
    const std::string ext = extension_of(path);
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    const char *word = nullptr;
    if (one_of(ext, {".do", ".ado", ".kavu"}))
        word = shift && ctrl ? "run " : shift ? "do " : "doedit ";
    else if (one_of(ext, {".kmcl", ".krhlp", ".txt", ".log", ".krbcal"}))
        word = shift ? "doedit " : "view ";
    if (!word)
        return 0;
    std::string quoted;
    if (int rc = host_quote_text(path, quoted))
        return rc;
    *out = word + quoted;
    return 0;
}

void main_drop_file(const std::string &path, Qt::KeyboardModifiers mods)
{
    std::string command;
    if (main_drop_command(path, mods, &command) != 0) {
        gui_unquotable_text_box(nullptr, path);
        return;
    }
    if (!command.empty()) {
        gui_submit_command(command, true);
        return;
    }
    if (const int kind = gui_file_kinds(path.c_str()))
        gui_open_file_by_kind(path.c_str(), kind, nullptr);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    const Qt::KeyboardModifiers mods = e->modifiers();
    for (const QUrl &u : urls)
        if (u.isLocalFile())
            main_drop_file(u.toLocalFile().toStdString(), mods);
    e->acceptProposedAction();
}
