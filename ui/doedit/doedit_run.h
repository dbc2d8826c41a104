// Running the do-file editor's document or its selected lines: the frame's
// Execute (32846, do), Execute quietly (32847, run), Include (32855,
// include) and Execute to bottom (32849, do from the selection's line to
// the end). The text runs from the document's own file or from a run file
// of its own, and a `do`, `run` or `include` line is typed into the
// keyboard ring for the kernel, which runs it when it next reads input.
#pragma once
#include <string>

class QsciScintilla;

// Frame commands that start a run.
enum : int {
    DOEDIT_ID_EXECUTE = 32846,
    DOEDIT_ID_EXECUTE_QUIETLY = 32847,
    DOEDIT_ID_EXECUTE_TO_BOTTOM = 32849,
    DOEDIT_ID_INCLUDE = 32855,
};

// What a run asks of the document that the view shows.
class DoEditRunDocument {
public:
    virtual ~DoEditRunDocument() = default;
    // The full path of its file; empty for a document never saved.
    virtual std::string runPath() const = 0;
    virtual bool runModified() const = 0;
    virtual void setRunModified(bool modified) = 0;
    virtual std::string runTitle() const = 0;
    virtual void setRunTitle(const std::string &title) = 0;
    // Gives the document a path (empty: none); add_to_recent puts the path
    // in the recent-file list.
    virtual void setRunPath(const std::string &path, bool add_to_recent) = 0;
    // While 0, a save never enters the recent-file lists.
    virtual void setAddToRecent(bool on) = 0;
    // The document's own save to path, replacing it (line ends converted as
    // a save converts them); it reports its own failure. True on success.
    virtual bool saveRun(const std::string &path) = 0;
};

// Runs whole lines of the view's text through a fresh run file: the lines
// of the selection or, with to_end, from the selection start's line to the
// end. Without to_end the selection is widened to those whole lines.
void doedit_run_lines(QsciScintilla *view, int mode, bool to_end);

// Runs the document: its selection's lines when the view has a selection,
// else the whole document, from its own file or a copy as its state asks
// (autosave: the editor's AutoSave setting).
void doedit_run_document(QsciScintilla *view, DoEditRunDocument *doc, int mode, bool autosave);

// The frame's handler of the four commands above; false for another id.
bool doedit_run_by_id(int id, QsciScintilla *view, DoEditRunDocument *doc, bool autosave);
