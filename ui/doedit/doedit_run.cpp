// Which text of the do-file editor runs, the file that holds it and the
// line typed for the kernel.
#include "ui/doedit/doedit_run.h"

#include <Qsci/qsciscintilla.h>

#include <string>
#include <vector>

#include "include/korva/host/doedit.h"
#include "ui/msgbox/gui_msgbox.h"

namespace {

// The run file or its command line could not be made: the error box with
// the file's path, and nothing runs.
void run_file_failed(QsciScintilla *view, const std::string &path)
{
    const std::string text = gui_msgbox_text("DOEDIT_MSGBOX_RUN_FILE_FAILED_1");
    std::string detail = gui_msgbox_text("DOEDIT_MSGBOX_RUN_FILE_FAILED_2");
    if (!path.empty())
        detail += "\n" + path;
    gui_msgbox(GUI_MB_ERROR, view ? view->window() : nullptr, text.c_str(), detail.c_str(), (const char *)nullptr);
}

// A refused submit is only reported: nothing is returned, so the callers go on to restore the
// document's path, title and modified state whether or not the run was accepted.
void submit(QsciScintilla *view, int mode, const std::string &path)
{
    if (host_doedit_run_submit(mode, path.c_str()) != 0)
        run_file_failed(view, path);
}

// The text of one line with its own line end, as the component's bytes.
std::string line_bytes(QsciScintilla *view, int line)
{
    // The length counts the line-end characters, and Scintilla gives 0 for a line past the last
    // one, so such a line comes back as an empty string.
    const long n = view->SendScintilla(QsciScintillaBase::SCI_LINELENGTH, (unsigned long)line);
    // One byte more than the line is allocated and cut off again below, because SCI_GETLINE writes
    // the bytes without a terminating null. "di 1" with CR LF gives n = 6, a buffer of 7 and a
    // result of 6 bytes.
    std::string s((size_t)(n > 0 ? n : 0) + 1, '\0');
    if (n > 0)
        view->SendScintilla(QsciScintillaBase::SCI_GETLINE, (unsigned long)line, (void *)s.data());
    s.resize((size_t)(n > 0 ? n : 0));
    return s;
}

// Saves a copy of the document to a fresh run file with the document's own
// save, kept out of the recent-file lists; the run file's path, or empty
// when the save failed (it reported why).
std::string save_copy(QsciScintilla *view, DoEditRunDocument *doc)
{
    std::string tmp;
    // Only the naming step raises the box here, since saveRun shows its own message. The empty
    // string returned is the callers' sole sign of failure, and they then stop without submitting.
    if (host_doedit_run_file_name(tmp) != 0) {
        run_file_failed(view, tmp);
        return std::string();
    }
    doc->setAddToRecent(false);
    if (!doc->saveRun(tmp))
        return std::string();
    doc->setAddToRecent(true);
    return tmp;
}

} // namespace

void doedit_run_lines(QsciScintilla *view, int mode, bool to_end)
{
    if (!view)
        return;
    doedit_sel_facts sel;
    const long start = view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    sel.start_line = (int)view->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)start);
    sel.end_line = (int)view->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)end);
    sel.end_pos = end;
    // Equal to end_pos exactly when the selection stops at the very start of end_line, before any
    // of that line's characters; the range rule gets both values so that it can tell this case.
    sel.end_line_start = view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, (unsigned long)sel.end_line);
    sel.line_count = (int)view->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    int first = 0, last = 0;
    if (!host_doedit_run_line_range(sel, to_end, &first, &last))
        return;

    std::vector<std::string> lines;
    lines.reserve((size_t)(last - first + 1));
    for (int l = first; l <= last; ++l)
        lines.push_back(line_bytes(view, l));
    std::string tmp;
    // The file is written only once it has a name. If the writing fails, tmp already holds the
    // path and the box shows it.
    if (host_doedit_run_file_name(tmp) != 0 || host_doedit_run_write_file(tmp, lines) != 0) {
        run_file_failed(view, tmp);
        return;
    }
    // The text has already been read, so changing the selection here cannot alter what runs. With
    // to_end the user's selection stays as it was.
    if (!to_end) {
        const long from = first == 0 ? 0 : view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                               (unsigned long)first);
        // The range may end beyond the final line, which has no position to select to. With 5
        // lines the highest index is 4, so a last of 5 is shown as 4.
        const int lastShown = last < sel.line_count - 1 ? last : sel.line_count - 1;
        // This position lies before the line-end characters, so the selection stops at the end of
        // the visible text although the run file also holds the line end.
        const long to = view->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, (unsigned long)lastShown);
        view->SendScintilla(QsciScintillaBase::SCI_SETSEL, (unsigned long)from, to);
    }
    submit(view, mode, tmp);
}

void doedit_run_document(QsciScintilla *view, DoEditRunDocument *doc, int mode, bool autosave)
{
    if (!view || !doc)
        return;
    const long start = view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    // Scintilla gives the two positions in ascending order, so equal ones mean a bare caret. With
    // a selection the document is neither saved nor renamed, and autosave plays no part.
    if (start < end) {
        doedit_run_lines(view, mode, false);
        return;
    }
    // Path, title and modified state are taken before any save, because saveRun is the document's
    // own save and may change them; the copy cases put them back from these values.
    const std::string path = doc->runPath();
    const std::string title = doc->runTitle();
    const bool modified = doc->runModified();
    // A document without a path counts as read-only, and the host is not asked about an empty
    // name.
    const bool read_only = path.empty() || host_doedit_run_read_only(path);
    std::string dummy;
    // A path no command line can carry (a line end) runs from a copy.
    const bool unrunnable = !path.empty() && host_doedit_run_command(mode, path, dummy) != 0;

    switch (host_doedit_run_plan(path.empty(), modified, read_only, autosave)) {
    case DOEDIT_PLAN_COPY_FORGET_PATH: {
        const std::string tmp = save_copy(view, doc);
        if (tmp.empty())
            return;
        submit(view, mode, tmp);
        // The document goes back to having no file, so that a later save does not land in the run
        // file. It is marked modified because its text is in no file of the user's, and the title
        // is set last so that it stands over the calls before it.
        doc->setRunPath(std::string(), false);
        doc->setRunModified(true);
        doc->setRunTitle(title);
        return;
    }
    // The document is saved in place and then run from its own file. A failed save runs nothing,
    // and both ways out turn the recent-file listing on again.
    case DOEDIT_PLAN_SAVE_THEN_OWN:
        doc->setAddToRecent(false);
        if (!doc->saveRun(path)) {
            doc->setAddToRecent(true);
            return;
        }
        doc->setAddToRecent(true);
        [[fallthrough]];
    case DOEDIT_PLAN_OWN_PATH:
        // A path that no command line can carry goes on to the copy case, even when the document
        // has just been saved under it.
        if (!unrunnable) {
            submit(view, mode, path);
            return;
        }
        [[fallthrough]];
    case DOEDIT_PLAN_COPY_KEEP_PATH: {
        // Read again instead of using the value from the start: after the save-then-own case the
        // document may be unmodified by now, and the older value would mark it changed again.
        const bool was_modified = doc->runModified();
        const std::string tmp = save_copy(view, doc);
        if (tmp.empty())
            return;
        submit(view, mode, tmp);
        doc->setRunPath(path, true);
        doc->setRunModified(was_modified);
        doc->setRunTitle(title);
        return;
    }
    }
}

// The result tells whether the id belongs here, not whether the run succeeded. Execute to bottom
// goes straight to the line runner, so it needs no document and ignores autosave.
bool doedit_run_by_id(int id, QsciScintilla *view, DoEditRunDocument *doc, bool autosave)
{
    switch (id) {
    case DOEDIT_ID_EXECUTE:
        doedit_run_document(view, doc, DOEDIT_RUN_DO, autosave);
        return true;
    case DOEDIT_ID_EXECUTE_QUIETLY:
        doedit_run_document(view, doc, DOEDIT_RUN_QUIETLY, autosave);
        return true;
    case DOEDIT_ID_INCLUDE:
        doedit_run_document(view, doc, DOEDIT_RUN_INCLUDE, autosave);
        return true;
    case DOEDIT_ID_EXECUTE_TO_BOTTOM:
        doedit_run_lines(view, DOEDIT_RUN_DO, true);
        return true;
    default:
        return false;
    }
}
