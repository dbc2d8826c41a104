// Builder documents, their child windows and the lookups of builder
// windows.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "include/korva/host/app_link.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/sem.h"
#include "include/korva/host/texts.h"
#include "ui/shell/gui_ui_helpers.h"

#include "ui/sembuilder/sem_document.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstring>
#include <string>

#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_view.h"

namespace {

// Live documents in the order they were made: the constructor appends, the destructor removes.
// ClosePlain only schedules the deletion, so a document already closing stays listed until the
// event loop deletes it.
std::vector<SemBuilderDoc *> docs;
// Raised by each constructed document and never lowered, so closing a document does not free its
// number.
int new_counter = 0;

int ask_with_box(QWidget *parent, const QString &name)
{
    const std::string n = name.toStdString();
    const std::string text = gui_format_ui_ex("SEM_MSGBOX_CHANGED_BUT_NOT_SAVED_FMT", "%s", n.c_str()).toStdString();
    char detail[1024], save[256], dont[256], cancel[256];
    host_text("ui_ex", "MSGBOX_CONFIRM_SAVE_CHANGES", detail, sizeof detail);
    host_text("ui_ex", "BTN_SAVE", save, sizeof save);
    host_text("ui_ex", "BTN_DONT_SAVE", dont, sizeof dont);
    host_text("ui_ex", "BTN_CANCEL", cancel, sizeof cancel);
    const int a = gui_msgbox(GUI_MB_WARNING, parent, text.c_str(), detail, save, dont, cancel, nullptr);
    // 0 and 1 stand for the first two buttons passed above. Any other result becomes Cancel, so an
    // unexpected answer keeps the diagram open.
    return a == 0 ? SEM_ANSWER_SAVE : a == 1 ? SEM_ANSWER_DONT_SAVE : SEM_ANSWER_CANCEL;
}

}  // namespace

int (*SemBuilderDoc::ask_hook)(QWidget *parent, const QString &name) = ask_with_box;

// The first document keeps the bare text (counter 0); the second gets the text followed by 1, the
// third by 2. The frame is the QObject parent, so documents still there when it is destroyed go
// with it.
SemBuilderDoc::SemBuilderDoc(SemBuilderFrame *frame, QMdiSubWindow *child, SemBuilderView *view)
    : QObject(frame), frame_(frame), child_(child), view_(view)
{
    docs.push_back(this);
    char untitled[256];
    host_text("ui_core", "FN_UNTITLED", untitled, sizeof untitled);
    new_title_ = QString::fromUtf8(untitled);
    if (new_counter != 0) new_title_ += QString::number(new_counter);
    ++new_counter;
    if (child_) child_->installEventFilter(this);
}

SemBuilderDoc::~SemBuilderDoc() { docs.erase(std::remove(docs.begin(), docs.end(), this), docs.end()); }

const std::vector<SemBuilderDoc *> &SemBuilderDoc::all() { return docs; }

int SemBuilderDoc::newCounter() { return new_counter; }

SemBuilderDoc *SemBuilderDoc::ofView(const SemBuilderView *v)
{
    // The null test matters: view_ becomes null once its view is destroyed, and a null argument
    // would otherwise match such a document.
    for (SemBuilderDoc *d : docs)
        if (v && d->view_ == v) return d;
    return nullptr;
}

SemBuilderDoc *SemBuilderDoc::ofChild(const QMdiSubWindow *c)
{
    for (SemBuilderDoc *d : docs)
        if (c && d->child_ == c) return d;
    return nullptr;
}

gr_device *SemBuilderDoc::device() const { return view_ ? view_->GetDevice() : nullptr; }

QString SemBuilderDoc::Title() const
{
    const gr_device *dev = device();
    if (!dev) return new_title_;
    const QString mark = host_sem_state(dev).dirty ? QStringLiteral("*") : QString();
    const QString name = QString::fromUtf8(host_graph_name(dev));
    // A modified diagram named G with the file d.krsem gives "d.krsem (G)*"; without a file it
    // gives "G*".
    if (const std::string file = host_graph_last_file(dev); !file.empty())
        return QString::fromUtf8(file.c_str()) + " (" + name + ")" + mark;
    return name + mark;
}

void SemBuilderDoc::UpdateTitle()
{
    if (child_) child_->setWindowTitle(Title());
}

bool SemBuilderDoc::Save(bool save_as)
{
    gr_device *dev = device();
    if (!dev) return false;
    // The path is remembered before the dialog runs, so that a failed save leaves the record, and
    // the title made from it, as they were.
    const std::string saved = host_graph_last_file(dev);
    const bool ok = win_export_dialog(dev, save_as, view_ ? view_->window() : nullptr);
    if (!ok) host_graph_set_last_file(dev, saved.c_str());
    UpdateTitle();
    return ok;
}

bool SemBuilderDoc::ConfirmClose(QWidget *parent)
{
    gr_device *dev = device();
    if (!dev) return false;
    if (!host_sem_state(dev).dirty) return true;
    const int a = ask_hook(parent ? parent : view_.data(), QString::fromUtf8(host_graph_name(dev)));
    if (a == SEM_ANSWER_CANCEL) return false;
    if (a == SEM_ANSWER_DONT_SAVE) {
        // With the flag cleared, a second ConfirmClose on this document returns true without
        // asking again.
        host_sem_state(dev).dirty = 0;
        return true;
    }
    return Save(false);
}

void SemBuilderDoc::ClosePlain()
{
    // Set before the child closes, and the filter is taken off, so that this close raises no
    // question. The deletion is deferred because CloseDocument still uses the object after this
    // returns.
    closing_ = true;
    if (child_) {
        child_->removeEventFilter(this);
        child_->close();
    }
    deleteLater();
}

void SemBuilderDoc::CloseDocument()
{
    QPointer<SemBuilderFrame> frame = frame_;
    // The signal needs the device's name, and the device is reached through the view inside the
    // child window, so it goes out before ClosePlain.
    if (gr_device *dev = device(); dev && !host_sem_certifying()) host_sem_signal(host_graph_name(dev), "Exit", "", "");
    ClosePlain();
    // The frame goes with its last diagram.
    if (frame && !frame->isClosing()) {
        // Documents awaiting deletion can still be listed, so this one and those with closing_ set
        // do not count as open.
        bool others = false;
        for (SemBuilderDoc *d : frame->Documents())
            if (d != this && !d->closing_) others = true;
        if (!others) QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
    }
}

bool SemBuilderDoc::eventFilter(QObject *o, QEvent *e)
{
    if (o == child_ && e->type() == QEvent::Close && !closing_) {
        // The child's own close button asks first.
        if (!ConfirmClose(nullptr)) {
            e->ignore();
            return true;
        }
        e->ignore();
        CloseDocument();
        return true;
    }
    return QObject::eventFilter(o, e);
}

SemBuilderView *gui_sem_view_by_handle(const gr_device *dev) { return SemBuilderView::ofDevice(dev); }

SemBuilderView *gui_sem_view_of_doc(const SemBuilderDoc *doc) { return doc ? doc->view() : nullptr; }

SemBuilderFrame *gui_find_sem_builder()
{
    const auto &f = SemBuilderFrame::frames();
    return f.empty() ? nullptr : f.front();
}

SemBuilderView *gui_sem_frame_next_view(SemBuilderFrame *frame, bool next)
{
    // One start window is shared by all frames, so one enumeration must end before another begins.
    // With A, B and C open and A active, the first call gives A and the next ones B and C; then A
    // comes round and the result is null.
    static QPointer<QMdiSubWindow> first;
    if (!frame || !frame->area()) return nullptr;
    QMdiArea *a = frame->area();
    if (!next) {
        first = a->activeSubWindow();
    } else {
        a->activateNextSubWindow();
        if (a->activeSubWindow() == first) return nullptr;
    }
    SemBuilderDoc *d = SemBuilderDoc::ofChild(a->activeSubWindow());
    return d ? d->view() : nullptr;
}

void gui_sem_close_all()
{
    for (SemBuilderDoc *d : SemBuilderDoc::all())
        if (gr_device *dev = d->device()) host_sem_state(dev).dirty = 0;
    // Closing a frame changes the list: start over after each.
    for (;;) {
        const auto &f = SemBuilderFrame::frames();
        if (f.empty()) break;
        SemBuilderFrame *frame = f.front();
        const size_t before = f.size();
        frame->close();
        if (SemBuilderFrame::frames().size() == before) break;
    }
}

int sem_builder_query_close_all()
{
    QWidget *main = static_cast<QWidget *>(host_app_link().main_frame);
    // The loop runs over a copy because closing changes the live list; a pointer no longer in that
    // list is skipped without being dereferenced. A refusal ends the loop, but the documents
    // closed before it stay closed.
    const std::vector<SemBuilderDoc *> now = SemBuilderDoc::all();
    for (SemBuilderDoc *d : now) {
        if (std::find(SemBuilderDoc::all().begin(), SemBuilderDoc::all().end(), d) == SemBuilderDoc::all().end())
            continue;
        if (!d->ConfirmClose(main)) return 0;
        d->CloseDocument();
    }
    return 1;
}

bool gui_sem_confirm_close(SemBuilderDoc *doc, QWidget *parent) { return doc && doc->ConfirmClose(parent); }
