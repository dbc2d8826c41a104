// The document of one do-file editor tab: the file identity (path and
// title) of the text its view holds, the file's line-end convention, and
// the open, save, save-as and save-changes paths. The text is stored byte
// for byte as the view holds it, with one final line end after a last line
// that is not blank; the file is written to a temporary file in the same
// folder and renamed over the old one, so a failed write never leaves a cut
// file.
#pragma once
#include <string>

#include <QObject>
#include <QString>

class DoEditView;

// What the document hands to its neighbours: the do-file editor's own
// recent-file list (the frame fills it).
struct doedit_document_hooks_t {
    void (*recent_add)(const char *path) = nullptr;
};
extern doedit_document_hooks_t doedit_document_hooks;

class DoEditDocument : public QObject {
    Q_OBJECT
public:
    explicit DoEditDocument(DoEditView *view = nullptr, QObject *parent = nullptr);

    DoEditView *GetView() const { return view_; }
    void SetView(DoEditView *view) { view_ = view; }

    // A new empty document titled "Untitled.do", "Untitled1.do", ...
    bool OnNewDocument();
    // Reads the file into the view and decides its line ends; false (with
    // the error shown) when it cannot be read.
    bool OnOpenDocument(const QString &path);
    // Writes the text to path with its final line end; false when the
    // file could not be written (the old file is then unchanged).
    bool Store(const QString &path);
    bool DoFileSave();
    // path empty: asks for a name.
    bool DoSave(const QString &path, bool replace = true);
    bool OnSaveDocument(const QString &path);
    bool SaveModified() { return AskSaveChanges(true); }
    // The save-changes question; true when the caller may close: after
    // Don't Save, or a save that succeeded. Cancel, a question closed
    // without an answer and a save that fails keep the document (false).
    bool AskSaveChanges(bool disable_others);
    bool ChooseSaveName(QString *name);
    bool PromptSaveName(QString *name);

    // The line ends of the text as the component's line-end mode: 0 CR LF,
    // 1 CR, 2 LF, or -1 (mixed, or no line end at all).
    int DetectEolMode() const;

    bool IsModified() const;
    void SetModifiedFlag(bool modified);
    const QString &PathName() const { return path_; }
    // Takes path as the document's file; the title follows it. With
    // add_to_recent the path goes into the recent-file lists.
    void SetPathName(const QString &path, bool add_to_recent = true);
    const QString &Title() const { return title_; }
    void SetTitle(const QString &title);

    int m_nEolMode = -1;
    int m_bNewName = 0;

    // The untitled documents made so far in the process.
    static int &UntitledCount();

signals:
    void titleChanged(const QString &title);

private:
    void applyEolMode();
    void addToRecent(const QString &path);

    DoEditView *view_ = nullptr;
    QString path_;
    QString title_;
    bool modified_ = false;
};
