// The graph document: saving through the kernel, the default file of Save,
// the questions before a graph window closes, and the quoted `graph use`
// line that opens a graph file.
#include "ui/graph/graph_document.h"

#include <cstdio>
#include <cstring>

#include "include/korva/host/files.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "include/korva/host/session.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/graph/graph_print_dialog.h"
#include "ui/graph/graph_view.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The chooser and its boxes belong to the graph's window.
bool default_export_dialog(gr_device *dev, bool ask)
{
    // A device without a view gives a null window, and the dialog is still called with it.
    GraphView *v = GraphView::ofDevice(dev);
    return win_export_dialog(dev, ask, v ? v->window() : nullptr);
}

int default_save_question(QWidget *owner, const std::string &text, const std::string &detail)
{
    // The labels go in the order of save_answer: Save is 0, Don't save is 1, Cancel is 2. The
    // strings are kept in locals so that their c_str() pointers stay valid while the box is open.
    const std::string save = gui_msgbox_text("BTN_SAVE"), dont = gui_msgbox_text("BTN_DONT_SAVE"),
                      cancel = gui_msgbox_text("BTN_CANCEL");
    return gui_msgbox(GUI_MB_QUESTION, owner, text.c_str(), detail.c_str(), save.c_str(), dont.c_str(),
                      cancel.c_str(), (const char *)nullptr);
}

std::string trim(const std::string &s)
{
    // Blank text has no first character to find and gives an empty string. For "  a b " b is 2 and
    // e is 4, so three characters, "a b", are kept.
    const size_t b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(b, e - b + 1);
}

// These values are the positions of the labels in default_save_question, so the two must change
// together.
enum save_answer { ANSWER_SAVE = 0, ANSWER_DONT_SAVE = 1, ANSWER_CANCEL = 2 };

}  // namespace

bool (*graph_export_dialog_fn)(gr_device *dev, bool ask) = default_export_dialog;
int (*graph_save_question_fn)(QWidget *owner, const std::string &text, const std::string &detail) =
    default_save_question;

std::string graph_use_line(const std::string &path)
{
    // The path rule refuses control bytes and the byte 0xFF that hides a
    // queued line too.
    if (path.empty()) return std::string();
    // An empty result means the path was refused; the caller then gets an empty line, never a
    // partial command.
    const std::string quoted = graph_wrap_file(path);
    if (quoted.empty()) return std::string();
    return "graph use " + quoted + ", replace";
}

bool graph_name_has_extension(const std::string &name)
{
    // "fig.gph" passes. ".gph" fails because its dot is at 0, "fig." because nothing follows the
    // dot, and "a.b/fig" because "b/fig" holds a separator.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string after = name.substr(dot + 1);
    // A dot inside a folder's name (a separator after it) is no extension.
    return !trim(after).empty() && after.find_first_of("\\/") == std::string::npos;
}

void graph_resolve_default_file(gr_device *dev)
{
    // A file already set is never replaced here, and without a folder there is nothing to resolve
    // a name against.
    if (!dev || !host_graph_last_file(dev).empty() || !host_graph_file_dir(dev)[0]) return;
    std::string name = trim(graph_member_string(host_graph_name(dev), "filename"));
    if (name.empty()) return;
    // The length test keeps a lone quote from counting as both ends. A pair with nothing between
    // leaves an empty name, hence the second test below.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (name.empty()) return;
    // "fig" becomes "fig.gph", while "fig.v2" already has an extension and stays as it is.
    if (!graph_name_has_extension(name)) name += ".gph";
    std::string full = name;
    if (!host_file_path_absolute(name.c_str())) {
        char out[HOST_PATH_MAX];
        if (host_file_join(out, host_graph_file_dir(dev), name.c_str(), sizeof out) != 0) return;
        full = out;
    }
    // If the file does not open, the last file stays empty, and save() takes that to mean the
    // chooser will ask.
    if (gui_file_opens(QString::fromStdString(full)))
        host_graph_set_last_file(dev, full.c_str());
}

std::string graph_doc_title(const char *path, const char *graph, bool dirty)
{
    const char *base = path ? path : "";
    // Each separator moves base just past it, so "C:\work\fig.gph" ends at "fig.gph". A null path
    // leaves an empty base and gives the title " (Graph)" when the graph has no name either.
    for (const char *p = base; *p; ++p)
        if (*p == '/' || *p == ':' || *p == '\\') base = p + 1;
    std::string t = base;
    // A graph without a name of its own shows as "Graph", as its tab did
    // before it was saved.
    t += " (";
    t += graph && *graph ? graph : "Graph";
    t += ")";
    if (dirty) t += "*";
    return t;
}

GraphDoc::GraphDoc(QObject *parent) : QObject(parent) {}

GraphView *GraphDoc::GetGraphView() const { return view_; }

gr_device *GraphDoc::device() const { return view_ ? view_->GetDevice() : nullptr; }

void GraphDoc::SetTitle(const QString &t)
{
    title_ = t;
    emit titleChanged(t);
}

// The two outputs are written only when the result is true, and both pointers must be valid.
bool GraphDoc::commandTexts(int id, QString *caption, QString *tooltip)
{
    switch (id) {
    case GRAPH_CMD_FILE_SAVE:
        *caption = gui_text_ui_core("TB_FILE_SAVE");
        *tooltip = gui_text_ui_core("TB_FILE_SAVE");
        return true;
    case GRAPH_CMD_FILE_PRINT:
        *caption = gui_text_menu("FILE_PRINT");
        *tooltip = gui_text_ui_core("TB_FILE_PRINT");
        return true;
    case GRAPH_CMD_EDIT_COPY:
        *caption = gui_text_ui_core("TB_EDIT_COPY");
        *tooltip = gui_text_ui_core("TB_EDIT_COPY");
        return true;
    default:
        return false;
    }
}

bool GraphDoc::onCommand(int id)
{
    switch (id) {
    case GRAPH_CMD_FILE_SAVE: return SaveGraph();
    case GRAPH_CMD_FILE_SAVE_AS: return SaveGraphAs();
    // Print, Copy and Preferences report no result of their own, so true here means only that
    // there was a device to act on.
    case GRAPH_CMD_FILE_PRINT: PrintGraph(); return device() != nullptr;
    case GRAPH_CMD_EDIT_COPY: CopyGraph(); return device() != nullptr;
    case GRAPH_CMD_PREFERENCES: ShowPreferences(); return device() != nullptr;
    default: return false;
    }
}

bool GraphDoc::save(bool ask)
{
    gr_device *dev = device();
    if (!dev) return false;
    // Read before the default file is resolved, so a failed save can also undo a name that was
    // only just filled in: kept "" and resolved "fig.gph" goes back to "".
    const std::string kept = host_graph_last_file(dev);
    if (ask) {
        if (!graph_export_dialog_fn(dev, true)) return false;
    } else {
        graph_resolve_default_file(dev);
        // Without a name the chooser asks. An export reports false too, and
        // the name the user chose there stays, as after Save As; a save to a
        // name already there that fails puts the old name back.
        const bool asks = host_graph_last_file(dev).empty();
        if (!graph_export_dialog_fn(dev, false)) {
            if (!asks)
                host_graph_set_last_file(dev, kept.c_str());
            return false;
        }
    }
    // Read again because the dialog may have changed the file; the path and title must show the
    // one now in force.
    const std::string file = host_graph_last_file(dev);
    SetPathName(QString::fromStdString(file));
    SetTitle(QString::fromStdString(graph_doc_title(file.c_str(), host_graph_name(dev), host_graph_dirty(dev))));
    return true;
}

void GraphDoc::PrintGraph()
{
    if (gr_device *dev = device()) graph_print_with_dialog(dev, view_ ? view_->window() : nullptr);
}

void GraphDoc::CopyGraph()
{
    if (gr_device *dev = device()) host_graph_copy(dev);
}

void GraphDoc::ShowPreferences()
{
    if (gr_device *dev = device()) graph_show_preferences(dev, view_);
}

bool GraphDoc::IsRecordingUnsaved() const
{
    gr_device *dev = device();
    // A recording that is switched on but has no steps yet holds nothing to lose and raises no
    // question.
    if (!dev || graph_recorder_steps(host_graph_name(dev)) < 1) return false;
    return host_graph_editor_recording(dev);
}

// The answer comes from the kernel; modified_ plays no part in it.
bool GraphDoc::IsModified() const
{
    gr_device *dev = device();
    return dev && host_graph_dirty(dev);
}

bool GraphDoc::OnNewDocument()
{
    // This count is paired with the decrement in OnCloseDocument, which uses it to recognise the
    // frame's last graph.
    if (view_)
        if (GraphFrameLink *frame = view_->GetGraphEditor()) frame->setGraphChildren(frame->graphChildren() + 1);
    return true;
}

bool GraphDoc::SaveModified()
{
    gr_device *dev = device();
    QWidget *owner = view_;
    // The recording is settled before the graph, so one close can ask two questions, and a refusal
    // here skips the second.
    if (IsRecordingUnsaved()) {
        const int a = graph_save_question_fn(owner, gui_msgbox_text("GRAPH_MSGBOX_RECORDING_HAS_NOT_BEEN_SAVED"),
                                             gui_msgbox_text("MSGBOX_CONFIRM_SAVE_CHANGES"));
        if (a == ANSWER_SAVE) {
            GraphFrameLink *frame = view_ ? view_->GetGraphEditor() : nullptr;
            // With no frame to save through, or when the save does not go through, the window
            // stays open and the recording is kept.
            if (!frame || !frame->saveRecording(dev)) return false;
        } else if (a == ANSWER_DONT_SAVE) {
            host_graph_editor_set_recording(dev, 0);
        } else {
            // Whatever is neither Save nor Don't save counts as a cancel.
            return false;
        }
    }
    // The dirty state is read only now, so it includes whatever ending the recording did to it.
    if (IsModified()) {
        const std::string detail =
            gui_format_ui_ex("MSGBOX_CONFIRM_SAVE_CHANGES_FMT", "%s", host_graph_name(dev)).toStdString();
        const int a = graph_save_question_fn(owner, gui_msgbox_text("GRAPH_MSGBOX_CHANGED_BUT_NOT_SAVED"), detail);
        if (a == ANSWER_SAVE) {
            // A chooser that is cancelled also ends here, so backing out of it keeps the window
            // open.
            if (!SaveGraph()) return false;
            SetModifiedFlag(false);
        } else if (a == ANSWER_DONT_SAVE) {
            // Clearing the kernel's dirty state stops IsModified from raising the question again;
            // the title is redone because its star depends on that state.
            host_graph_editor_clear_dirty(dev);
            graph_window_retitle(dev);
        } else {
            return false;
        }
    }
    return true;
}

bool GraphDoc::OnCloseDocument()
{
    gr_device *dev = device();
    // A graph still being drawn cannot be closed.
    if (dev && !host_graph_page_done(dev)) return false;
    if (GraphFrameLink *frame = view_ ? view_->GetGraphEditor() : nullptr) {
        // The editor command goes out while this document still counts, because the test for the
        // last graph needs the count at 1. The decrement must stay after it.
        if (frame->graphEditing() && frame->graphChildren() == 1) frame->frameCommand(GRAPH_CMD_START_EDITOR);
        if (frame->graphChildren() > 0) frame->setGraphChildren(frame->graphChildren() - 1);
    }
    return true;
}
