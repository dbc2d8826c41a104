// The graph frame's file and edit commands and their update handlers.
#include "ui/graph/graph_frame_cmds.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cstring>
#include <unistd.h>

#include "include/korva/host/files.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "include/korva/host/session.h"
#include "include/korva/host/texts.h"
#include "ui/graph/gedit_mode.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_document.h"
#include "ui/graph/graph_frame.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_file_chooser.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// Carries out the graph frame's file and edit commands and decides the enabled state and caption
// of their items. A command id goes through one switch, which passes it to the active document,
// opens a new child, or sends a command line to the kernel. Open runs in stages: the folder is
// noted, the prompt yields one NUL-separated text, that text is split into paths, and for each
// accepted path the path is queued before its line is submitted. Undo and Redo change no graph
// here; they push a line into the keyboard ring and read their state back from the editor when
// items are updated.
QString text_of(const char *kind, const char *key)
{
    char buf[512];
    host_text(kind, key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// Empty when getcwd fails; graph_open_chosen takes that as having no folder to return to.
std::string current_dir()
{
    char buf[5312];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// The hidden-command marker of the keyboard ring.
constexpr char HIDDEN_MARKER = '\xff';

}  // namespace

// Called through this pointer so that a replacement can answer without a dialog. A null pointer
// makes Open behave as if the dialog had been cancelled.
bool (*graph_prompt_open_fn)(GraphFrame *frame, std::string *text) = graph_prompt_graph_files;

bool graph_prompt_graph_files(GraphFrame *frame, std::string *text)
{
    const QString filter = QStringLiteral("%1 (*.gph);;%2 (*)")
                               .arg(text_of("ui_ex", "FILE_TYPE_GPH_FILES"), text_of("ui_ex", "FILE_TYPE_ALL_FILES"));
    // The chooser belongs to the graph window that asks, over it.
    const QStringList files =
        gui_choose_open_files(frame, text_of("ui_ex", "DLG_TITLE_OPEN"), QString(), filter);
    // On cancel *text keeps what it held, so callers must go by the return value.
    if (files.isEmpty())
        return false;
    // The dialog's answer: one path, or the folder and the names.
    if (files.size() == 1) {
        *text = files.front().toStdString();
        return true;
    }
    // The folder is taken from the first file alone and applies to all the names. Choosing
    // /d/a.gph and /d/b.gph gives "/d", NUL, "a.gph", NUL, "b.gph".
    std::string out = QFileInfo(files.front()).absolutePath().toStdString();
    for (const QString &f : files) {
        out.push_back('\0');
        out += QFileInfo(f).fileName().toStdString();
    }
    *text = out;
    return true;
}

std::vector<std::string> graph_split_text(std::string text, const std::string &delims)
{
    std::vector<std::string> out;
    // Without delimiters there is nothing to append or search for, so the text comes back whole,
    // or as no piece at all when it is empty.
    if (delims.empty()) {
        if (!text.empty())
            out.push_back(text);
        return out;
    }
    // The added delimiter guarantees that find_first_of finds something in each round, so the last
    // piece needs no special case and at + 1 never wraps. With "*", "a**b" becomes "a**b*" and
    // yields "a", "" and "b".
    text.push_back(delims[0]);
    while (!text.empty()) {
        const size_t at = text.find_first_of(delims);
        out.push_back(text.substr(0, at));
        text.erase(0, at + 1);
    }
    return out;
}

bool graph_submit_open(GraphFrame *frame, const std::string &path)
{
    const std::string line = graph_open_line(path);
    // The test comes before the push: a path queued without a line to open it would be left
    // waiting for a later, unrelated graph.
    if (line.empty()) {
        const QString text = gui_format_ui_ex("GRAPH_MSGBOX_PATH_CANNOT_BE_OPENED_MSGFMT", "%s", path.c_str());
        gui_msgbox(GUI_MB_ERROR, frame, text.toUtf8().constData(), nullptr, (const char *)nullptr);
        return false;
    }
    // Queued ahead of the submit, so the path is already waiting when the kernel acts on the line.
    graph_pending_file_push(QString::fromStdString(path));
    gui_submit_command_text(line);
    return true;
}

std::string graph_open_line(const std::string &path)
{
    // The document's routine quotes the path (or refuses it); Open's line
    // is the same command without the document's replace option.
    std::string line = graph_use_line(path);
    static const std::string opt = ", replace";
    // The size test also keeps the subtraction from wrapping on a short or empty line. Only a
    // match at the very end counts, and then 9 characters go.
    if (line.size() > opt.size() && line.compare(line.size() - opt.size(), opt.size(), opt) == 0)
        line.erase(line.size() - opt.size());
    return line;
}

int graph_open_chosen(GraphFrame *frame, const std::string &cwd, const std::string &dialog_text)
{
    // The dialog's own changes of folder are undone.
    if (!cwd.empty() && cwd != "." && cwd != "..") {
        char buf[HOST_PATH_MAX];
        std::snprintf(buf, sizeof buf, "%s", cwd.c_str());
        host_file_chdir(buf, 1);
    }
    // Inner NULs separate the pieces.
    std::string text = dialog_text;
    // Trailing NULs go first, otherwise a single path followed by a NUL would split into two
    // pieces and be taken for a folder.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    for (char &c : text)
        if (c == '\0')
            c = '*';
    const std::vector<std::string> parts = graph_split_text(text, "*");
    int sent = 0;
    // One piece is a full path; with more, the first is the folder. "/d", "a.gph", "b.gph" submits
    // /d/a.gph and /d/b.gph and returns 2. A refused file is not counted but does not stop those
    // after it.
    if (parts.size() == 1) {
        sent += graph_submit_open(frame, parts[0]) ? 1 : 0;
    } else if (parts.size() > 1) {
        std::string folder = parts[0];
        // The root folder already ends in a slash and must not get a second one.
        if (!folder.empty() && folder.back() != '/')
            folder.push_back('/');
        for (size_t i = 1; i < parts.size(); ++i)
            if (!parts[i].empty())
                sent += graph_submit_open(frame, folder + parts[i]) ? 1 : 0;
    }
    return sent;
}

void graph_push_undo_redo(bool redo)
{
    std::string line;
    // The marker has to be the first byte, ahead of the command. The same threshold of 3 applies
    // in graph_hidden_bytes.
    if (host_graph_editor_debug_level() < 3)
        line.push_back(HIDDEN_MARKER);
    line += redo ? "gr_redo" : "gr_undo";
    line.push_back('\r');
    host_session_push_text(line.c_str());
}

QString graph_undo_text(bool redo, const std::string &description)
{
    QString text = text_of("menu", redo ? "EDIT_REDO" : "EDIT_UNDO");
    if (!description.empty())
        text += QStringLiteral(" - %1").arg(QString::fromStdString(description));
    text += QLatin1Char('\t') + QLatin1String(redo ? "Ctrl-Y" : "Ctrl-Z");
    return text;
}

// True means that the id belongs here, not that something happened: without a document, or after a
// cancelled dialog, the command still counts as handled. False comes back only for a null frame or
// an id outside the switch.
bool graph_frame_file_command(GraphFrame *frame, int id)
{
    if (!frame)
        return false;
    GraphDoc *doc = frame->activeDocument();
    switch (id) {
    case GRAPH_CMD_FILE_NEW:
        gui_graph_child_new(frame->graphArea(), "Graph");
        return true;
    case GRAPH_CMD_FILE_OPEN: {
        // The update handler disables Open while editing, but the id can also arrive by another
        // route such as a key, so the state is tested again.
        if (frame->graphEditing())
            return true;
        // Read before the prompt runs, since the dialog may change the current folder.
        const std::string cwd = current_dir();
        std::string chosen;
        if (!graph_prompt_open_fn || !graph_prompt_open_fn(frame, &chosen))
            return true;
        graph_open_chosen(frame, cwd, chosen);
        return true;
    }
    case GRAPH_CMD_FILE_SAVE_AS:
        if (doc)
            doc->onCommand(GRAPH_CMD_FILE_SAVE_AS);
        return true;
    case GRAPH_CMD_SAVE_AS_DOC:
        if (doc)
            doc->SaveGraphAs();
        return true;
    case GRAPH_CMD_NOTHING:
        return true;
    case GRAPH_CMD_COPY:
        if (doc)
            doc->CopyGraph();
        return true;
    case GRAPH_CMD_PRINT:
        if (doc)
            doc->PrintGraph();
        return true;
    case GRAPH_CMD_SYS_PREFS:
        if (doc)
            doc->ShowPreferences();
        return true;
    case GRAPH_CMD_UNDO:
    case GRAPH_CMD_REDO:
        if (doc && frame->graphEditing())
            graph_push_undo_redo(id == GRAPH_CMD_REDO);
        return true;
    default:
        return false;
    }
}

// New and the document's own Save As have no case here, so they return false although
// graph_frame_file_command handles them.
bool graph_frame_file_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui)
{
    if (!frame || !ui)
        return false;
    GraphDoc *doc = frame->activeDocument();
    // Menu items return early and keep their text; a bar control gets the same string as caption
    // and tooltip.
    auto caption = [&](const char *kind, const char *key) {
        if (!bar_control)
            return;
        ui->has_text = true;
        ui->text = ui->tooltip = text_of(kind, key);
    };
    switch (id) {
    case GRAPH_CMD_FILE_OPEN:
        ui->enabled = !frame->graphEditing();
        caption("ui_core", "TB_FILE_OPEN");
        return true;
    case GRAPH_CMD_FILE_SAVE_AS:
        ui->enabled = doc != nullptr;
        caption("menu", "FILE_SAVEAS");
        return true;
    case GRAPH_CMD_COPY:
        // Copy, Print and Preferences are enabled without looking at the document; with none
        // active, the command does nothing.
        ui->enabled = true;
        caption("menu", "EDIT_COPY");
        return true;
    case GRAPH_CMD_PRINT:
        ui->enabled = true;
        caption("menu", "FILE_PRINT");
        return true;
    case GRAPH_CMD_SYS_PREFS:
        ui->enabled = true;
        caption("menu", "EDIT_PREFERENCES");
        return true;
    case GRAPH_CMD_UNDO:
    case GRAPH_CMD_REDO: {
        const bool redo = id == GRAPH_CMD_REDO;
        GraphView *view = frame->GetActiveGraphView();
        if (!doc || !frame->graphEditing()) {
            ui->enabled = false;
            // The greyed button still says what it is.
            if (bar_control) {
                ui->has_text = true;
                ui->text = ui->tooltip = graph_undo_text(redo, std::string());
            }
        } else {
            // The window's title follows the graph's state.
            if (view && view->GetDevice())
                gui_graph_window_title(view->GetDevice(), host_graph_name(view->GetDevice()));
            const graph_editor_state st = graph_editor_state_of(view ? view->GetDevice() : nullptr);
            // A running recording disables both directions, even when the editor has steps to undo
            // or redo.
            ui->enabled = !st.recording && (redo ? st.redo : st.undo);
            if (bar_control) {
                ui->has_text = true;
                ui->text = ui->tooltip = graph_undo_text(redo, redo ? st.redo_text : st.undo_text);
            }
        }
        return true;
    }
    default:
        return false;
    }
}
