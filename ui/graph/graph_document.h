// The graph document: one per graph window. It holds no graph data (the
// graph lives in the kernel as a device and as a class-system object named
// after it) and reaches the device through its view. It forwards Save,
// Save As, Print, Copy and Preferences to the kernel, answers "modified"
// from the graph object's dirty member, asks about unsaved edits and
// recordings before the window closes. A graph file is opened by a
// `graph use` line (graph_use_line) that the window's Open submits.
#pragma once
#include <QObject>
#include <QString>

#include <string>

struct gr_device;
class GraphView;

class GraphDoc : public QObject {
    Q_OBJECT
public:
    explicit GraphDoc(QObject *parent = nullptr);

    // Binds the document to its view (the first and only one).
    void setView(GraphView *view) { view_ = view; }
    GraphView *GetGraphView() const;
    gr_device *device() const;

    // The commands (GRAPH_CMD_FILE_SAVE, GRAPH_CMD_FILE_SAVE_AS, GRAPH_CMD_FILE_PRINT,
    // GRAPH_CMD_EDIT_COPY, GRAPH_CMD_PREFERENCES); true when the
    // command ran and succeeded.
    bool onCommand(int id);
    bool SaveGraph() { return save(false); }
    bool SaveGraphAs() { return save(true); }
    void PrintGraph();
    void CopyGraph();
    void ShowPreferences();
    bool IsRecordingUnsaved() const;
    bool IsModified() const;
    // The caption and tooltip a toolbar control of the command shows
    // (keys "ui_core"/"menu" texts); false for a command without one.
    static bool commandTexts(int id, QString *caption, QString *tooltip);

    // Adds one to the frame's count of open graph documents.
    bool OnNewDocument();
    // true when the window may close (the questions about unsaved
    // recordings and edits were answered), false to keep it.
    bool SaveModified();
    // false when the graph is still being drawn (the close is ignored);
    // else the frame's bookkeeping is done and true.
    bool OnCloseDocument();

    // The document's path and title as the program shows them.
    QString pathName() const { return path_; }
    void SetPathName(const QString &p) { path_ = p; }
    QString title() const { return title_; }
    void SetTitle(const QString &t);
    bool modifiedFlag() const { return modified_; }
    void SetModifiedFlag(bool m) { modified_ = m; }

signals:
    void titleChanged(const QString &title);

private:
    bool save(bool ask);
    GraphView *view_ = nullptr;
    QString path_, title_;
    bool modified_ = false;
};

// `graph use PATH, replace` with the path between compound quotes, or an
// empty text when the path cannot be quoted safely (a backquote, `$`, a
// line end, byte 0xFF or another control byte).
std::string graph_use_line(const std::string &path);
// The default file of Save for the device: resolved from the graph
// object's ".NAME.filename" against the device's folder when its file path
// is empty; the path is set only when that file exists.
void graph_resolve_default_file(gr_device *dev);
// A name has an extension when it holds a '.' after its first character,
// the text after the last '.' is not blank and holds no folder separator
// ('/' or a backslash).
bool graph_name_has_extension(const std::string &name);
// "%s (%s)%s": the base name of the path, the graph name, "*" when dirty.
std::string graph_doc_title(const char *path, const char *graph, bool dirty);

// The save-dialog routine Save calls (win_export_dialog); the tests put
// their own in place.
extern bool (*graph_export_dialog_fn)(gr_device *dev, bool ask);
// The message box SaveModified shows (gui_msgbox with the three labels);
// returns the 0-based label chosen. The tests put their own in place.
extern int (*graph_save_question_fn)(QWidget *owner, const std::string &text, const std::string &detail);
