// A diagram open in the SEM Builder: its document (title, modified mark,
// Save and Save As, the question before closing, the recent-diagram
// commands), shown by one canvas view in one child window of a builder
// frame. The diagram itself lives in the model objects and in the kernel's
// device record; the document only shows and changes the record's
// modified flag, file path and builder name. Also the lookups by which the
// kernel and the interface find builder windows, views and documents.
#pragma once
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

struct gr_device;
class QWidget;
class SemBuilderFrame;
class SemBuilderView;

// Answers of the save question before a modified diagram closes.
enum sem_close_answer : int { SEM_ANSWER_SAVE = 0, SEM_ANSWER_DONT_SAVE = 1, SEM_ANSWER_CANCEL = 2 };

class SemBuilderDoc : public QObject {
    Q_OBJECT
public:
    SemBuilderDoc(SemBuilderFrame *frame, QMdiSubWindow *child, SemBuilderView *view);
    ~SemBuilderDoc() override;

    SemBuilderView *view() const { return view_; }
    QMdiSubWindow *child() const { return child_; }
    gr_device *device() const;
    // The title as the Save update sets it: "path (name)*" with a file,
    // "name*" without; the "*" only while modified.
    QString Title() const;
    void UpdateTitle();
    // The untitled text of a document made new, with the count of earlier
    // new documents after it from the second on.
    QString newTitle() const { return new_title_; }
    // Save and Save As through the save dialog of the window layer; false
    // without a device or when it failed (the file path is put back).
    bool Save(bool save_as);
    // Whether the document may close, asking about a modified diagram
    // (parent null: the view's window).
    bool ConfirmClose(QWidget *parent);
    // Closes the document: "Exit" for the model (unless the bridge's
    // certification switch is on), the child window goes, and the frame
    // closes with its last diagram.
    void CloseDocument();
    // Closes it as the frame's own closing does: no "Exit", no frame close.
    void ClosePlain();

    static const std::vector<SemBuilderDoc *> &all();
    static SemBuilderDoc *ofView(const SemBuilderView *v);
    static SemBuilderDoc *ofChild(const QMdiSubWindow *c);
    // The next new document's untitled number (0 before the first).
    static int newCounter();

    // What the save question's box answers; the tests answer it here.
    static int (*ask_hook)(QWidget *parent, const QString &name);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<SemBuilderFrame> frame_;
    QPointer<QMdiSubWindow> child_;
    QPointer<SemBuilderView> view_;
    QString new_title_;
    bool closing_ = false;
};

// The view of a device record, or null.
SemBuilderView *gui_sem_view_by_handle(const gr_device *dev);
// The view of a document.
SemBuilderView *gui_sem_view_of_doc(const SemBuilderDoc *doc);
// The first builder frame open, or null.
SemBuilderFrame *gui_find_sem_builder();
// Enumerates a frame's views: without next the active child's view (the
// enumeration starts there); with next the following child is activated
// and its view returned, null once the first one comes round again.
SemBuilderView *gui_sem_frame_next_view(SemBuilderFrame *frame, bool next);
// Clears the modified flag of every diagram, then closes every frame.
void gui_sem_close_all();
// Asks every diagram whether it may close (parent the main window) and
// closes it when it may; 0 as soon as one refuses, 1 when all closed.
int sem_builder_query_close_all();
// TRUE when the document may close.
bool gui_sem_confirm_close(SemBuilderDoc *doc, QWidget *parent);
