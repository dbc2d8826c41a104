// A name that is no regular file, given where the desktop opens a file
// itself (typed into a file chooser, typed into the print dialog's file
// field, dropped on a window, clicked in a recent-file list), never holds
// the desktop: it is refused at once with an error box in the kernel's
// words, "file NAME is not a regular file", and nothing else happens: no
// line is queued, no window stays open, the name is still what it was (a
// FIFO is neither replaced nor removed, a device's node stays) and no file
// is left beside it. Each route meets a FIFO, a symbolic link to a FIFO
// and a device: where the route reads, a device that reads without end;
// where it writes, a device node of the test's own (made where the test
// may make one), so that no device of the system is ever at stake.
//
// A route that waits in an open would hold the event loop, where no timer
// of the test runs: a watch on a thread of its own sees the loop stop and
// fails the row, then opens the FIFO's other end so that the wait ends; a
// read that grows without end ends the program with the row's name.
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/import_excel.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/graph/graph_frame.h"
#include "ui/panes/recent_list.h"
#include "ui/panes/review_pane.h"
#include "ui/services/gui_windows.h"

namespace {

// ------------------------------------------------------------ the guard

// Resident memory in bytes.
long resident_bytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// The kill guard of a row: the event loop beats a counter; when it has
// stopped for STALL (the window waits in an open that no timer can end)
// the row counts as hung and the FIFOs it names are opened at their other
// end, again and again, until the row is over. Memory that grows past
// GROWTH (a device read without end) ends the program at once, and so does
// a row that stays hung.
class hang_guard {
public:
    static constexpr auto STALL = std::chrono::seconds(15);
    static constexpr auto GIVE_UP = std::chrono::seconds(60);
    static constexpr long GROWTH = 1L << 30;

    hang_guard() : thread_([this] { watch(); })
    {
        beat_.setInterval(100);
        QObject::connect(&beat_, &QTimer::timeout, [this] { beats_.fetch_add(1); });
        beat_.start();
    }
    ~hang_guard()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void arm(const QString &row, const std::vector<std::string> &fifos)
    {
        std::lock_guard<std::mutex> l(m_);
        row_ = row.toStdString();
        fifos_ = fifos;
        armed_ = true;
        hung_ = false;
        base_memory_ = resident_bytes();
        cv_.notify_all();
    }
    // Whether the row hung.
    bool disarm()
    {
        std::lock_guard<std::mutex> l(m_);
        armed_ = false;
        return hung_;
    }

private:
    void release()
    {
        for (const std::string &p : fifos_) {
            // A reader waiting for a writer: a writer that comes and goes.
            int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            // A writer waiting for a reader: a reader that takes what comes.
            fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                char buf[4096];
                while (::read(fd, buf, sizeof buf) > 0) {
                }
                ::close(fd);
            }
        }
    }
    void fatal(const char *what)
    {
        std::fprintf(stderr, "FAIL! row \"%s\": %s\n", row_.c_str(), what);
        std::fflush(stderr);
        std::_Exit(1);
    }
    void watch()
    {
        std::unique_lock<std::mutex> l(m_);
        long seen = -1;
        auto still_since = std::chrono::steady_clock::now();
        auto hung_since = still_since;
        while (!quit_) {
            cv_.wait_for(l, std::chrono::milliseconds(50));
            if (!armed_) {
                seen = -1;
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            if (resident_bytes() - base_memory_ > GROWTH)
                fatal("the desktop reads without end (its memory grew past 1 GB)");
            const long beats = beats_.load();
            if (beats != seen) {
                seen = beats;
                still_since = now;
            }
            if (!hung_ && now - still_since > STALL) {
                hung_ = true;
                hung_since = now;
                std::fprintf(stderr, "row \"%s\": the desktop waits in an open; its FIFO is opened at the other end\n",
                             row_.c_str());
            }
            if (hung_) {
                release();
                if (now - hung_since > GIVE_UP)
                    fatal("the desktop still waits after its FIFO was opened at the other end");
            }
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    bool quit_ = false, armed_ = false, hung_ = false;
    std::string row_;
    std::vector<std::string> fifos_;
    long base_memory_ = 0;
    std::atomic<long> beats_{0};
    QTimer beat_;
    std::thread thread_;
};

// ------------------------------------------------------------ the names

enum kind { FIFO, LINK, DEVICE };
const char *const KIND_NAMES[] = {"a FIFO", "a link to a FIFO", "a device"};

// No printer wherever the test runs: a print goes to a file.
[[maybe_unused]] const bool no_printers = qt_no_print_server();

QString work;
int serial = 0;

// What the name was made as, by lstat: its type and, for a link, its target.
QString node_state(const QString &path)
{
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (::lstat(p.constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("device %1,%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISREG(st.st_mode))
        return QStringLiteral("regular file of %1 bytes").arg((qlonglong)st.st_size);
    return QStringLiteral("other");
}

// The name of a row, made as the kind asks; empty when the kind cannot be
// made here (a device node for a write where nodes cannot be made). The
// FIFOs made (the one named, or the one a link leads to) in *fifos.
QString make_name(kind k, bool writes, const QString &ext, std::vector<std::string> *fifos)
{
    const QString path = QStringLiteral("%1/n%2 %3%4").arg(work).arg(++serial).arg(k == DEVICE ? "dev" : "f").arg(ext);
    const QByteArray p = QFile::encodeName(path);
    if (k == FIFO) {
        if (::mkfifo(p.constData(), 0600) != 0)
            return QString();
        fifos->push_back(p.toStdString());
        return path;
    }
    if (k == LINK) {
        const QByteArray target = QFile::encodeName(QStringLiteral("%1/.fifo%2").arg(work).arg(serial));
        if (::mkfifo(target.constData(), 0600) != 0 || ::symlink(target.constData(), p.constData()) != 0)
            return QString();
        fifos->push_back(target.toStdString());
        return path;
    }
    // A node of the test's own with the numbers of /dev/zero, which reads
    // zeros without end and takes what is written; where none can be made,
    // a read goes to /dev/zero itself through a link, and a write has none.
    if (::mknod(p.constData(), S_IFCHR | 0666, makedev(1, 5)) == 0)
        return path;
    if (writes || ::symlink("/dev/zero", p.constData()) != 0)
        return QString();
    return path;
}

// The folder's names but the row's own, hidden ones (FIFOs behind links)
// included.
QStringList folder_names()
{
    QStringList names = QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// ------------------------------------------------------- the user's acts

CMainFrame *frame = nullptr;

// The do-file editor, opened from the main window's menu the first time.
CDoEditor *editor()
{
    if (CDoEditor *d = desktop_shown<CDoEditor>())
        return d;
    ui_click_menu_path(frame->menuBar(), {"Window", "Do-file Editor", "New Do-file Editor"});
    QTest::qWaitFor([] { return desktop_shown<CDoEditor>() != nullptr; }, 20000);
    CDoEditor *d = desktop_shown<CDoEditor>();
    if (d)
        QTest::qWaitForWindowExposed(d);
    return d;
}

// The window made active as a user makes it (a click on it would be the
// same), so that its menus answer the mouse.
void activate(QWidget *w)
{
    w->raise();
    w->activateWindow();
    QTest::qWaitFor([w] { return w->isActiveWindow(); }, 5000);
}

// What a row met: the refusal box's text, the other modal windows in turn;
// the dialog the name was typed into.
struct met {
    QString refusal;
    QStringList others;
    QList<QPointer<QDialog>> asked;
    QObject alive;   // the row's timers end with it
};

// The name typed where the window asks for it: the file chooser's name
// field (and Return), the print dialog's file (print to a file chosen,
// Print clicked); a question whether to replace the file is answered Yes;
// the refusal box is read and closed with its button.
void answer(QWidget *w, const QString &name, met *m)
{
    if (auto *d = qobject_cast<QFileDialog *>(w)) {
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!field) {
            d->reject();
            return;
        }
        // A name that the chooser empties while it reads its folder is
        // typed again.
        m->asked << d;
        for (int i = 0; i < 5; ++i) {
            ui_type_into(field, name);
            if (ui_file_name_enter(d, field))
                break;
        }
        return;
    }
    if (auto *d = qobject_cast<QPrintDialog *>(w)) {
        auto *printers = d->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("filename"));
        auto *buttons = d->findChild<QDialogButtonBox *>();
        QPushButton *print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (printers && !field->isEnabled())
            ui_choose_in_combo(printers, printers->count() - 1);   // Print to File (PDF), the last
        if (!field || !print || !field->isEnabled()) {
            m->others << QStringLiteral("print dialog without its file field");
            d->reject();
            return;
        }
        m->asked << d;
        ui_type_into(field, name);
        qt_keep_picture(d, QStringLiteral("fifo_routes_print_dialog.png"));
        ui_click_button(print);
        return;
    }
    if (auto *d = qobject_cast<QPrintPreviewDialog *>(w)) {
        // Its Print button on its bar; with no printer the pages go to a
        // file the dialog asks for, else its print dialog comes.
        m->asked << d;
        QAction *print = nullptr;
        for (QAction *a : d->findChildren<QAction *>())
            if (ui_caption(a) == QLatin1String("Print"))
                print = a;
        if (!print || !ui_click_button_of(print)) {
            m->others << QStringLiteral("print preview without its Print button");
            d->reject();
        }
        return;
    }
    if (auto *d = qobject_cast<CImportExcelDlg *>(w)) {
        // The workbook is looked for with Browse; the dialog is left once
        // the name was refused.
        m->asked << d;
        ui_click_button(d->browse);
        return;
    }
    if (auto *b = qobject_cast<QMessageBox *>(w)) {
        const QString text = b->text();
        if (text.contains(QLatin1String("not a regular file"))) {
            m->refusal = text;
            qt_keep_picture(b, QStringLiteral("fifo_routes_refusal.png"));
            ui_click_button(b->buttons().value(0));
            // A dialog that stays up for another name is left with Cancel,
            // as the user who gives up leaves it.
            QTimer::singleShot(100, &m->alive, [m] {
                for (qsizetype i = m->asked.size() - 1; i >= 0; --i) {
                    QPointer<QDialog> d = m->asked[i];
                    if (!d || !d->isVisible())
                        continue;
                    auto *buttons = d->findChild<QDialogButtonBox *>();
                    QPushButton *cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
                    if (!ui_click_button(cancel) && d)
                        d->reject();
                }
                m->asked.clear();
            });
            return;
        }
        // A chooser may ask whether the file that is there is to be
        // replaced, before the program sees the name: Yes.
        if (!text.contains(QLatin1String("already exists")))
            m->others << QStringLiteral("question: ") + text.simplified();
        QAbstractButton *yes = nullptr;
        for (QAbstractButton *button : b->buttons())
            if (b->buttonRole(button) == QMessageBox::YesRole || b->buttonRole(button) == QMessageBox::AcceptRole)
                if (!yes)
                    yes = button;
        if (!ui_click_button(yes ? yes : b->buttons().value(0)))
            b->close();
        return;
    }
    m->others << desktop_window_name(w);
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    else
        w->close();
}

struct route {
    const char *name;
    const char *ext;   // the ending of the name the route is given
    bool writes;       // the name is a target the route writes
    // The window readied before the act (may be empty).
    std::function<void()> setup;
    // The user's act; the name is typed, dropped or clicked as it asks.
    std::function<void(const QString &name)> act;
};

// An empty document in the do-file editor, for the routes that act on one.
DoEditView *fresh_document()
{
    CDoEditor *d = editor();
    if (!d)
        return nullptr;
    activate(d);
    QTest::keyClick(d, Qt::Key_N, Qt::ControlModifier);
    QTest::qWait(50);
    DoEditView *v = d->ActiveView();
    if (v) {
        v->setFocus();
        QTest::keyClicks(v, QStringLiteral("display 1"));
    }
    return v;
}

const std::vector<route> &routes()
{
    const auto doedit_ready = [] { activate(editor()); };
    const auto document_ready = [] { fresh_document(); };
    const auto main_ready = [] { activate(frame); };
    static const std::vector<route> r = {
        {"do-file editor: File > Open > File... typed", ".do", false, doedit_ready,
         [](const QString &) { ui_click_menu_path(editor()->menuBar(), {"File", "Open", "File..."}); }},
        {"do-file editor: Recent Files clicked", ".do", false, doedit_ready,
         [](const QString &name) {
             gui_recent_list(GUI_RECENT_DOFILES)->Add(name);
             gui_write_recent_lists();
             ui_click_menu_path(editor()->menuBar(), {"File", "Recent Files", "#1"});
         }},
        {"do-file editor: dropped on the text", ".do", false, document_ready,
         [](const QString &name) { ui_drop_files(editor()->ActiveView()->viewport(), {name}); }},
        {"do-file editor: Edit > Insert File... typed", ".do", false, document_ready,
         [](const QString &) { ui_click_menu_path(editor()->menuBar(), {"Edit", "Insert File..."}); }},
        {"do-file editor: File > Save As... typed", ".do", true, document_ready,
         [](const QString &) { ui_click_menu_path(editor()->menuBar(), {"File", "Save As..."}); }},
        {"do-file editor: File > Print..., to a file typed", ".pdf", true, document_ready,
         [](const QString &) { ui_click_menu_path(editor()->menuBar(), {"File", "Print..."}); }},
        {"do-file editor: File > Print Preview, Print to a file typed", ".pdf", true, document_ready,
         [](const QString &) { ui_click_menu_path(editor()->menuBar(), {"File", "Print Preview"}); }},
        {"main window: File > Open... typed", ".do", false, main_ready,
         [](const QString &) { ui_click_menu_path(frame->menuBar(), {"File", "Open..."}); }},
        {"main window: Recent Files clicked", ".krpr", false, main_ready,
         [](const QString &name) {
             gui_recent_files_add(name.toUtf8().constData());
             gui_write_recent_lists();
             ui_click_menu_path(frame->menuBar(), {"File", "Recent Files", "#1"});
         }},
        {"main window: dropped", ".krpr", false, main_ready, [](const QString &name) { ui_drop_files(frame, {name}); }},
        {"main window: File > Log > Begin... typed", ".log", true, main_ready,
         [](const QString &) { ui_click_menu_path(frame->menuBar(), {"File", "Log", "Begin..."}); }},
        {"main window: File > Print > Results, to a file typed", ".pdf", true, main_ready,
         [](const QString &) { ui_click_menu_path(frame->menuBar(), {"File", "Print", "Results"}); }},
        {"Review: Save All... typed", ".do", true, main_ready,
         [](const QString &) {
             CReviewView *review = frame->findChild<CReviewView *>(QStringLiteral("ReviewView"));
             QAbstractItemView *list = review ? review->report() : nullptr;
             if (list)
                 ui_context_menu_choose(list->viewport(), QPoint(20, 10), QStringLiteral("Save All..."));
         }},
        {"graph window: File > Save As... typed", ".gph", true, [] { activate(desktop_shown<GraphFrame>()); },
         [](const QString &) { ui_click_menu_path(desktop_shown<GraphFrame>()->menuBar(), {"File", "Save As..."}); }},
        {"Import Excel: Browse... typed", ".xlsx", false, main_ready,
         // The dialog comes up as the kernel brings it up (for its
         // dialog link); its Browse button is clicked.
         [](const QString &) { gui_import_excel_dialog(); }},
    };
    return r;
}

}  // namespace

class FifoRoutesXwmTest : public QObject {
    Q_OBJECT
    hang_guard *guard = nullptr;

private slots:
    void initTestCase()
    {
        // A writer whose reader went away fails its write, as the program
        // it stands for would see.
        signal(SIGPIPE, SIG_IGN);
        QVERIFY((frame = desktop_start_shown()));
        work = QDir(qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath())).filePath(QStringLiteral("named"));
        QVERIFY(QDir().mkpath(work));
        dialog_folder = work.toStdString();
        // A line in the Review to save, a graph in its window to save.
        for (const char *line : {"set obs 5", "generate x = _n", "graph7 x x"}) {
            CCmdEdit *cmd = gui_command_window();
            QVERIFY(cmd);
            QTest::mouseClick(cmd->viewport(), Qt::LeftButton);
            QTest::keyClicks(cmd, QString::fromLatin1(line));
            QTest::keyClick(cmd, Qt::Key_Return);
            qt_run_queued_lines();
        }
        QTRY_VERIFY(desktop_shown<GraphFrame>());
        guard = new hang_guard;
    }
    void cleanupTestCase()
    {
        delete guard;
        // The graph windows go with their devices.
        graph_close_windows();
    }
    void refused_data();
    void refused();
};

void FifoRoutesXwmTest::refused_data()
{
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("kind");
    for (int i = 0; i < (int)routes().size(); ++i)
        for (kind k : {FIFO, LINK, DEVICE})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(routes()[i].name, KIND_NAMES[k]))) << i << (int)k;
}

void FifoRoutesXwmTest::refused()
{
    QFETCH(int, route);
    QFETCH(int, kind);
    const ::route &r = routes()[(size_t)route];
    std::vector<std::string> fifos;
    const QString name = make_name((::kind)kind, r.writes, QString::fromLatin1(r.ext), &fifos);
    if (name.isEmpty())
        QSKIP("no device node of the test's own can be made here");
    if (r.setup)
        r.setup();
    const QString before = node_state(name);
    const QStringList names_before = folder_names();
    met m;
    // A window left up for an answer that never comes (a route that
    // neither refuses the name nor goes on) is closed once the row has had
    // its time, so that the row ends and fails.
    QElapsedTimer row_clock;
    row_clock.start();
    QStringList left_up;
    QTimer closer;
    closer.setInterval(500);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (row_clock.elapsed() < 60000 || !w)
            return;
        left_up << desktop_window_name(w);
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    });
    closer.start();
    guard->arm(QString::fromLatin1(QTest::currentDataTag()), fifos);
    desktop_effect e = desktop_observe([&] { r.act(name); }, [&](QWidget *w) { answer(w, name, &m); },
                                       [&](const desktop_effect &) {
                                           return !m.refusal.isEmpty() && !QApplication::activeModalWidget();
                                       });
    const bool hung = guard->disarm();
    closer.stop();
    // Whatever the route opened (a do-file editor, say) goes again.
    const QString did = e.text();
    desktop_close_opened(e);
    ui_close_menus();
    qt_keys_drained();
    QStringList faults;
    if (hung)
        faults << QStringLiteral("the desktop waited in an open until its FIFO was opened at the other end");
    const QString expected = QStringLiteral("file %1 is not a regular file").arg(name);
    if (m.refusal != expected)
        faults << QStringLiteral("refusal \"%1\", not \"%2\"").arg(m.refusal, expected);
    if (!left_up.isEmpty())
        faults << QStringLiteral("left up, waiting: ") + left_up.join(QLatin1String(", "));
    if (!m.others.isEmpty())
        faults << QStringLiteral("also met: ") + m.others.join(QLatin1String("; "));
    if (!e.keys.empty())
        faults << QStringLiteral("queued: ") + QString::fromStdString(e.keys);
    if (!e.windows.isEmpty())
        faults << QStringLiteral("opened: ") + e.windows.join(QLatin1String(", "));
    if (node_state(name) != before)
        faults << QStringLiteral("the name is now %1, was %2").arg(node_state(name), before);
    if (folder_names() != names_before)
        faults << QStringLiteral("the folder now holds %1").arg(folder_names().join(QLatin1String(", ")));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("\n")) + QStringLiteral("\n(") + did + ")"));
}

QTEST_MAIN(FifoRoutesXwmTest)
#include "fifo_routes_xwm_test.moc"
