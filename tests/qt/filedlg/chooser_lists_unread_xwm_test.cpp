// A chooser lists a folder without opening any file in it, under a window
// manager: a folder's path typed through the X server into the File name
// box of each kind of chooser (Ctrl+O in the main window, the do-file
// editor's Edit > Insert File..., the graph window's File > Open... and
// File > Save As...). The folder holds files whose names tell nothing of
// their contents (no extension, or one no type knows), as the kernel's
// files in /proc are, where reading one to choose its icon waits for ever
// and freezes the whole program; the kernel's notice of every open in the
// folder (inotify) must show none.
#include <QtTest>

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

#include "kernel/graphics/device/gr_devlist.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_blue_box.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/graph/graph_frame.h"

namespace {

CMainFrame *frame = nullptr;
QTemporaryDir *folder = nullptr;

// The files, named as no type can be told from: the chooser's filters
// show some of them (.dta, .do, .gph), the rest are hidden by them or
// listed under "All files".
const char *const FILES[] = {"kmsg", "notes", "d1.dta", "e.do", "f.gph", "g.dox"};

// The files of the folder that anything opened since the watch began.
struct open_watch {
    int fd = -1;
    explicit open_watch(const QString &dir)
    {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0)
            inotify_add_watch(fd, QFile::encodeName(dir).constData(), IN_OPEN | IN_ACCESS);
    }
    ~open_watch()
    {
        if (fd >= 0)
            ::close(fd);
    }
    QStringList opened() const
    {
        QStringList names;
        alignas(inotify_event) char buf[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buf + at);
                if (e->len > 0 && !(e->mask & IN_ISDIR) && !names.contains(QString::fromLocal8Bit(e->name)))
                    names << QString::fromLocal8Bit(e->name);
                at += (ssize_t)sizeof(inotify_event) + e->len;
            }
        }
        return names;
    }
};

// What the chooser showed of the typed folder once its model had read it:
// the names with their types, each entry's icon fetched.
QStringList listed(QFileDialog *dlg, const QString &dir)
{
    auto *model = dlg->findChild<QFileSystemModel *>();
    if (!model)
        return {};
    const QModelIndex parent = model->index(dir);
    QStringList out;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex name = model->index(r, 0, parent);
        const QString type = model->index(r, 2, parent).data().toString();
        if (name.data(Qt::DecorationRole).value<QIcon>().isNull() || type.isEmpty())
            return {};
        out << name.data().toString() + QStringLiteral(": ") + type;
    }
    return out;
}

}  // namespace

class ChooserListsUnreadXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("needs an X server with xdotool");
        folder = new QTemporaryDir;
        QVERIFY(folder->isValid());
        for (const char *name : FILES)
            qt_write_file(folder->filePath(QString::fromLatin1(name)), QByteArray("plain text, not a dataset\n"));
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(graph_type_blue_box());
        qt_run_typed("doedit");
        QTRY_VERIFY_WITH_TIMEOUT(!CDoEditor::Frames().empty() && CDoEditor::Frames().back()->isVisible(), 20000);
    }
    void cleanupTestCase()
    {
        gr_device_free_all();
        delete folder;
        folder = nullptr;
    }
    void listsWithoutOpening_data();
    void listsWithoutOpening();
};

void ChooserListsUnreadXwmTest::listsWithoutOpening_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");   // keys, or menu captions split by "/"
    QTest::newRow("main window, Ctrl+O") << "main" << "ctrl+o";
    QTest::newRow("do-file editor, Edit > Insert File...") << "editor" << "Edit/Insert File...";
    QTest::newRow("graph window, File > Open...") << "graph" << "File/Open...";
    QTest::newRow("graph window, File > Save As...") << "graph" << "File/Save As...";
}

void ChooserListsUnreadXwmTest::listsWithoutOpening()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QMainWindow *w = window == QLatin1String("main")     ? static_cast<QMainWindow *>(frame)
                     : window == QLatin1String("editor") ? static_cast<QMainWindow *>(CDoEditor::Frames().back())
                                                         : static_cast<QMainWindow *>(GraphFrame::frames().front());
    // Brought to the front as a user brings a window back, again when a
    // window that came up just before took the focus from it.
    for (int tries = 0; tries < 5 && !w->isActiveWindow(); ++tries)
        if (ui_xdotool({"windowactivate", "--sync", QString::number(w->winId())}))
            (void)QTest::qWaitFor([w] { return w->isActiveWindow(); }, 4000);
    QVERIFY(w->isActiveWindow());

    const QString dir = QDir(folder->path()).canonicalPath();
    open_watch watch(dir);
    QStringList shown, opened;
    bool came = false;
    qt_when_modal([&](QWidget *m) {
        auto *dlg = qobject_cast<QFileDialog *>(m);
        came = dlg != nullptr;
        QLineEdit *name = dlg ? dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (name && QTest::qWaitForWindowActive(m, 20000) && ui_x_click(name, name->rect().center())) {
            ui_x_keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
            ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), dir + "/"});
            (void)QTest::qWaitFor([&] { return !(shown = listed(dlg, dir)).isEmpty(); }, 20000);
            opened = watch.opened();
            qt_keep_screen(m, QStringLiteral("chooser_unread_%1.png")
                                  .arg(QString::fromLatin1(QTest::currentDataTag()).remove(QRegularExpression("[^A-Za-z]"))));
        }
        ui_x_keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
        if (m->isVisible())
            m->close();
    });
    if (how.contains(QLatin1Char('/')))
        QVERIFY(ui_x_click_menu_path(w->menuBar(), how.split(QLatin1Char('/'))));
    else
        QVERIFY(ui_x_keys({how}));
    QTRY_VERIFY_WITH_TIMEOUT(came, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QVERIFY2(!shown.isEmpty(), "the chooser did not list the typed folder");
    qInfo("%s", qPrintable(shown.join(QLatin1String(", "))));
    QVERIFY2(opened.isEmpty(), qPrintable(QStringLiteral("opened to list them: ") + opened.join(QLatin1String(", "))));
}

QTEST_MAIN(ChooserListsUnreadXwmTest)
#include "chooser_lists_unread_xwm_test.moc"
