// The do-file editor's document: file identity, line ends, open and save.
#include "ui/doedit/doedit_document.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "ui/doedit/doedit_settings.h"
#include "ui/doedit/doedit_view.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/recent_list.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_ui_helpers.h"

// Keeps one editor tab's path, title, modified state and line-end mode in step with the text its
// view holds. Opening loads the bytes into the view, picks m_nEolMode from them and then takes the
// path. DoFileSave and AskSaveChanges lead into DoSave, which converts line ends, lets
// OnSaveDocument write through Store and write_replacing, and takes the path only on success.
// m_bNewName has to be set before DoSave, because OnSaveDocument reads it when it decides about
// the recent-file lists.
doedit_document_hooks_t doedit_document_hooks;

namespace {

using SB = QsciScintillaBase;

QString without_marker(QString title)
{
    if (title.endsWith(QLatin1Char('*')))
        title.chop(1);
    return title;
}

// Writes bytes to a temporary file in the folder of path and renames it
// over path once every byte is on disk: a failed write (full disk, a size
// limit, no permission) leaves the old file as it was and no temporary
// file behind. A symbolic link is followed, so the file it names is
// replaced; the old file's permissions are kept.
bool write_replacing(const QString &path, const std::string &bytes)
{
    QString target = path;
    const QFileInfo fi(path);
    // A link whose target is missing fails exists(), so target stays the link's own path and the
    // rename puts a regular file in its place.
    if (fi.isSymLink() && fi.exists())
        target = fi.canonicalFilePath();
    const QFileInfo ti(target);
    const QByteArray dir = QFile::encodeName(ti.absolutePath());
    const QByteArray final_name = QFile::encodeName(ti.absoluteFilePath());
    // The temporary file must lie in the target's own folder, because rename works only within one
    // file system. For a.do the template is .a.do.XXXXXX, whose last six characters mkstemp
    // replaces.
    QByteArray tmpl = dir + "/." + QFile::encodeName(ti.fileName()) + ".XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    // One write may take fewer bytes than asked, so done advances by what was taken and the rest
    // is offered again. A return of 0 counts as a failure, which keeps the loop from spinning.
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += (size_t)n;
    }
    struct stat st;
    if (ok) {
        // mkstemp gives access to the owner alone, so the mode has to be set before the rename.
        if (::stat(final_name.constData(), &st) == 0) {
            ok = ::fchmod(fd, st.st_mode & 07777) == 0;
        } else {
            // The mask can be read only by setting it, hence the two calls. A mask of 022 gives a
            // new file 0666 & ~022 = 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ok = ::fchmod(fd, 0666 & ~mask) == 0;
        }
    }
    if (ok)
        ok = ::fsync(fd) == 0;
    // The descriptor is closed after a failure too, and an error from close itself also stops the
    // rename.
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(tmpl.constData(), final_name.constData()) == 0;
    if (!ok)
        ::unlink(tmpl.constData());
    return ok;
}

}  // namespace

DoEditDocument::DoEditDocument(DoEditView *view, QObject *parent) : QObject(parent), view_(view)
{
    if (view_)
        view_->SetDocument(this);
}

int &DoEditDocument::UntitledCount()
{
    static int count = 0;
    return count;
}

void DoEditDocument::SetTitle(const QString &title)
{
    // Stopping here keeps titleChanged to real changes.
    if (title == title_)
        return;
    title_ = title;
    emit titleChanged(title_);
}

void DoEditDocument::SetPathName(const QString &path, bool add_to_recent)
{
    path_ = QFileInfo(path).absoluteFilePath();
    QString title = QFileInfo(path_).fileName();
    // The star depends on the state at this moment, so a caller that has just loaded or saved must
    // reset the modified state first.
    if (IsModified())
        title += QLatin1Char('*');
    SetTitle(title);
    if (add_to_recent)
        addToRecent(path_);
}

void DoEditDocument::addToRecent(const QString &path)
{
    const QByteArray p = path.toUtf8();
    if (doedit_document_hooks.recent_add)
        doedit_document_hooks.recent_add(p.constData());
    gui_recent_add_if_kind(p.constData(), 1);
}

bool DoEditDocument::IsModified() const
{
    // Either source is enough. The component's answer compares the text with its last save point,
    // so undoing back to that point clears it, while modified_ stays until code resets it.
    return modified_ || (view_ && view_->Send(SB::SCI_GETMODIFY) != 0);
}

void DoEditDocument::SetModifiedFlag(bool modified)
{
    modified_ = modified;
    // Clearing must move the save point too, or IsModified would go on reporting the text's edits;
    // setting needs only the flag.
    if (!modified && view_)
        view_->Send(SB::SCI_SETSAVEPOINT);
}

bool DoEditDocument::OnNewDocument()
{
    if (view_) {
        view_->Send(SB::SCI_CLEARALL);
        // Without this, Undo could bring the former text back into the new document.
        view_->Send(SB::SCI_EMPTYUNDOBUFFER);
        view_->Send(SB::SCI_SETSAVEPOINT);
    }
    path_.clear();
    modified_ = false;
    const DoEditorSettings &s = DoEditorSettings::Instance();
    m_nEolMode = s.NormEOLOldFile ? s.NormEOLOldType : -1;
    if (view_ && m_nEolMode >= 0 && m_nEolMode <= 2)
        view_->Send(SB::SCI_SETEOLMODE, (unsigned long)m_nEolMode);
    int &count = UntitledCount();
    const QString base = gui_text_ui_core("FN_UNTITLED");
    // The number starts with the second document: count 0 gives base.do, count 1 gives base1.do.
    SetTitle(count == 0 ? base + QStringLiteral(".do") : base + QString::asprintf("%i.do", count));
    ++count;
    return true;
}

int DoEditDocument::DetectEolMode() const
{
    if (!view_)
        return -1;
    // The pointer leads straight into the component's buffer and holds only until the text
    // changes, so this scan must not edit.
    const char *p = (const char *)view_->Send(SB::SCI_GETCHARACTERPOINTER);
    const long n = view_->Send(SB::SCI_GETLENGTH);
    if (!p)
        return -1;
    int first = -2, last = -2;
    for (long i = 0; i < n; ++i) {
        int mode;
        if (p[i] == '\r') {
            // Stepping over the LF makes CR LF one line end; otherwise every such file would look
            // mixed. "a\r\nb\n" yields 0, then 2, and so returns -1.
            if (i + 1 < n && p[i + 1] == '\n') {
                mode = 0;
                ++i;
            } else {
                mode = 1;
            }
        } else if (p[i] == '\n') {
            mode = 2;
        } else {
            continue;
        }
        if (first == -2)
            first = mode;
        else if (mode != first)
            return -1;   // mixed line ends
        last = mode;
    }
    return last == -2 ? -1 : last;
}

bool DoEditDocument::OnOpenDocument(const QString &path)
{
    if (!view_)
        return false;
    QFile f;
    const int opened = gui_open_regular(view_, path, &f);
    if (opened == GUI_OPEN_REFUSED)
        return false;
    if (opened != GUI_OPEN_DONE) {
        gui_msgbox(GUI_MB_ERROR, view_,
                   gui_format_ui_ex("DOEDIT_MSGBOX_UNABLE_TO_READ_FILE_FMT", "%s", path.toUtf8().constData())
                       .toUtf8()
                       .constData(),
                   nullptr, nullptr);
        return false;
    }
    const QByteArray bytes = f.readAll();
    view_->Send(SB::SCI_CLEARALL);
    // Loading is not recorded and the undo buffer is emptied afterwards, so the first Undo cannot
    // take away the text just opened.
    view_->Send(SB::SCI_SETUNDOCOLLECTION, 0);
    view_->SendText(SB::SCI_ADDTEXT, (unsigned long)bytes.size(), bytes.constData());
    view_->Send(SB::SCI_SETUNDOCOLLECTION, 1);
    view_->Send(SB::SCI_EMPTYUNDOBUFFER);
    view_->Send(SB::SCI_SETSAVEPOINT);
    view_->Send(SB::SCI_GOTOPOS, 0);
    modified_ = false;

    m_nEolMode = -2;
    const int detected = DetectEolMode();
    const DoEditorSettings &s = DoEditorSettings::Instance();
    // Mixed line ends, or none, give no mode to follow, so the setting decides; without it, -1
    // keeps a save from converting anything.
    if (detected == -1)
        m_nEolMode = s.NormEOLOldFile ? s.NormEOLOldType : -1;
    else
        m_nEolMode = detected;
    // This affects only line ends typed from now on; the loaded text keeps its own until
    // applyEolMode runs at a save.
    if (m_nEolMode >= 0 && m_nEolMode <= 2)
        view_->Send(SB::SCI_SETEOLMODE, (unsigned long)m_nEolMode);
    SetPathName(path, true);
    return true;
}

bool DoEditDocument::Store(const QString &path)
{
    if (!view_)
        return false;
    // The final line end goes onto this copy, so the file gets it and the view's text does not
    // change.
    std::string text = view_->AllText();
    if (!view_->LastLineIsBlank()) {
        const long mode = view_->Send(SB::SCI_GETEOLMODE);
        text += mode == 1 ? "\r" : mode == 2 ? "\n" : "\r\n";
    }
    return write_replacing(path, text);
}

void DoEditDocument::applyEolMode()
{
    if (m_nEolMode >= 0 && m_nEolMode <= 2 && view_)
        view_->ApplyEolMode(m_nEolMode);
}

bool DoEditDocument::OnSaveDocument(const QString &path)
{
    if (gui_refuse_irregular(view_, path))
        return false;
    if (!Store(path)) {
        gui_msgbox(GUI_MB_ERROR, view_,
                   gui_format_ui_ex("MSGBOX_UNABLE_TO_WRITE_FILE_FMT", "%s", path.toUtf8().constData())
                       .toUtf8()
                       .constData(),
                   nullptr, nullptr);
        return false;
    }
    if (view_) {
        // Reached only after a successful write; a failed one has returned with the edits still
        // marked as unsaved.
        view_->Send(SB::SCI_SETSAVEPOINT);
        view_->Send(SB::SCI_SETREADONLY, 0);
    }
    modified_ = false;
    // DoSave calls SetPathName without the recent lists, so a save adds to them only here, and
    // only under a new name.
    if (m_bNewName)
        addToRecent(QFileInfo(path).absoluteFilePath());
    return true;
}

bool DoEditDocument::DoSave(const QString &given, bool replace)
{
    QString path = given;
    if (path.isEmpty()) {
        if (!ChooseSaveName(&path))
            return false;
    }
    applyEolMode();
    // Held while the save runs, so that a nested save does not convert the
    // line ends a second time.
    const int hold = m_nEolMode;
    m_nEolMode = -1;
    const bool ok = OnSaveDocument(path);
    m_nEolMode = hold;
    // With replace false, the document keeps its old path and title although the text went to
    // another file.
    if (ok && replace)
        SetPathName(path, false);
    return ok;
}

bool DoEditDocument::DoFileSave()
{
    if (!path_.isEmpty()) {
        m_bNewName = 0;
        // A file that has vanished since it was opened is not asked about: exists() is false, and
        // it is written again under the same path.
        const QFileInfo fi(path_);
        // A file that cannot be written asks for another name.
        if (fi.exists() && !fi.isWritable()) {
            m_bNewName = 1;
            return DoSave(QString(), true);
        }
        return DoSave(path_, true);
    }
    QString name;
    if (!ChooseSaveName(&name))
        return false;
    m_bNewName = 1;
    return DoSave(name, true);
}

bool DoEditDocument::AskSaveChanges(bool disable_others)
{
    if (!view_ || !IsModified())
        return true;
    // No return may stand between this call and its counterpart at the end, or that one would be
    // skipped.
    if (disable_others)
        gui_modal_windows(view_, 1, 1);
    const QByteArray title = without_marker(title_).toUtf8();
    const QByteArray text = gui_format_ui_ex("MSGBOX_CONFIRM_SAVE_CHANGES_FMT", "%s", title.constData()).toUtf8();
    const QByteArray save = gui_text_ui_ex("BTN_SAVE").toUtf8(), dont = gui_text_ui_ex("BTN_DONT_SAVE").toUtf8(),
                     cancel = gui_text_ui_ex("BTN_CANCEL").toUtf8();
    // The answer is the button's index: 0 Save, 1 Don't Save, 2 Cancel.
    const int answer = gui_msgbox_plain(-1, view_, text.constData(), nullptr, save.constData(), dont.constData(),
                                        cancel.constData(), nullptr);
    // Only Don't Save lets the edits go: a question closed without an
    // answer (-1) is Cancel, as every other save question takes it.
    bool result = answer == 1;
    if (answer == 0) {
        // The close goes on only when the save succeeded: a failed or
        // cancelled save keeps the document and its edits.
        if (!path_.isEmpty()) {
            result = DoFileSave();
        } else {
            m_bNewName = 1;
            result = DoSave(QString(), true) && !path_.isEmpty();
        }
    }
    if (disable_others)
        gui_modal_windows(view_, 0, 1);
    return result;
}

bool DoEditDocument::ChooseSaveName(QString *name)
{
    // Declining the replacement brings the dialog back; cancelling the dialog or a refused name
    // ends the loop.
    for (;;) {
        if (!PromptSaveName(name))
            return false;
        // A name that is no regular file is refused before it is asked about.
        if (gui_refuse_irregular(view_, *name))
            return false;
        if (!QFileInfo::exists(*name))
            return true;
        const QByteArray q =
            gui_format_ui_ex("MSGBOX_FILE_ALREADY_EXISTS_CONFIRM_REPLACE_FMT", "%s", name->toUtf8().constData())
                .toUtf8();
        if (gui_msgbox(GUI_MB_QUESTION, view_, q.constData(), nullptr, nullptr) == 0)
            return true;
    }
}

bool DoEditDocument::PromptSaveName(QString *name)
{
    file_dialog_request req;
    req.owner = view_;
    req.save = true;
    req.title = gui_text_ui_ex("DLG_TITLE_SAVE").toStdString();
    req.filters = file_dialog_filters(
        "%s (*.do)|*.do|%s (*.ado)|*.ado|%s (*.dct)|*.dct|%s (*.krhlp)|*.krhlp|%s (*.kavu)|*.kavu|"
        "%s (*.krbcal)|*.krbcal|%s (*.*)|*.*||",
        {"FILE_TYPE_DO", "FILE_TYPE_ADO", "FILE_TYPE_DICT", "FILE_TYPE_KRHLP", "FILE_TYPE_KAVU", "FILE_TYPE_KRBCAL",
         "FILE_TYPE_ALL_FILES"});
    req.default_ext.clear();
    req.initial_name = (path_.isEmpty() ? without_marker(title_) : path_).toStdString();
    // ChooseSaveName asks about replacing instead, since the extension may be added after the
    // dialog closes and the final name is the one to check.
    req.confirm_overwrite = false;
    file_dialog_answer ans;
    file_dialog_show(req, &ans);
    if (!ans.accepted || ans.path.empty())
        return false;
    QString chosen = QString::fromStdString(ans.path);
    // The order must match the first six filters, and filter_index counts from 1: index 2 turns
    // "tables" into "tables.ado". Index 7, all files, adds nothing, and "run.v2" already has a
    // suffix and stays as typed.
    static const char *const exts[] = {".do", ".ado", ".dct", ".krhlp", ".kavu", ".krbcal"};
    if (QFileInfo(chosen).suffix().isEmpty() && ans.filter_index >= 1 && ans.filter_index <= 6)
        chosen += QLatin1String(exts[ans.filter_index - 1]);
    *name = QFileInfo(chosen).absoluteFilePath();
    return true;
}
