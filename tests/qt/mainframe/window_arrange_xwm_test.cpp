// Window > Tile and Window > Cascade of the main window, chosen with the X
// pointer under a window manager, in the default layout: the program's
// document windows (the main window with the Results, and the Viewer and
// do-file editor opened with the main window's tools) are laid out over
// the screen's free part, as whole windows with their title bars: Tile side
// by side filling it without overlaps, Cascade overlapping from its corner,
// each a title bar further and stacked over the one before, all on the
// screen, the main window in front and active.
// The Results stay a tab of the main window, filling its document area with
// no title bar or icon of their own. With the main window alone, each fills
// the screen. Pictures of the screen after each are kept.
#include <QtTest>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/results_frame.h"

namespace {

CMainFrame *frame = nullptr;

// A window opened with the main window's tool of the tip (its face).
template <class T> T *open_with_tool(const QString &tip)
{
    frame->activateWindow();
    QToolButton *b = desktop_main_tool(frame, tip);
    if (!b || !QTest::qWaitFor([] { return frame->isActiveWindow(); }, 20000) ||
        !ui_x_click(b, QPoint(b->width() / 3, b->height() / 2)))
        return nullptr;
    QTest::qWaitFor([] { return desktop_shown<T>() != nullptr; }, 20000);
    T *w = desktop_shown<T>();
    return w && QTest::qWaitForWindowExposed(w, 20000) ? w : nullptr;
}

QString rect_text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The Results as a tab: the area in tabs, the child maximised over the
// whole area, its view at the child's top (no title bar above it).
bool results_in_their_tab()
{
    QMdiArea *mdi = frame->MdiArea();
    QMdiSubWindow *r = frame->ResultsChild();
    return mdi->viewMode() == QMdiArea::TabbedView && r->isMaximized() && r->geometry() == mdi->viewport()->rect() &&
           r->widget()->geometry().top() == 0;
}

// The screen as the user sees it, kept with the other pictures.
void keep_screen(const QString &name)
{
    const QPixmap shot = frame->screen()->grabWindow(0);
    const QString work = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath());
    shot.save(work + QLatin1Char('/') + name);
    QDir().mkpath(QStringLiteral(KORVA_BUILD_DIR "/qt_shots"));
    shot.save(QStringLiteral(KORVA_BUILD_DIR "/qt_shots/") + name);
}

// The program's windows as the window manager stacks them, bottom first.
QList<unsigned long> x_stacking()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    p.waitForFinished(5000);
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    QList<unsigned long> ids;
    for (const QString &t : out.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << t.trimmed().toULong(nullptr, 16);
    return ids;
}

bool cascaded(const QList<QWidget *> &windows, const QRect &area, QString *why);

// Whether the frames, as the window manager placed them, are laid out as
// the item says over the free part of the screen; why not in *why.
bool laid_out(const QString &item, const QList<QWidget *> &windows, const QRect &area, QString *why)
{
    QStringList seen;
    for (QWidget *w : windows)
        seen << rect_text(w->frameGeometry());
    *why = seen.join(QLatin1String(" | ")) + QStringLiteral(" in ") + rect_text(area);
    for (QWidget *w : windows)
        if (!area.contains(w->frameGeometry()) || w->isMaximized())
            return false;
    if (item == QLatin1String("Tile")) {
        qint64 covered = 0;
        for (int i = 0; i < windows.size(); ++i) {
            covered += (qint64)windows[i]->frameGeometry().width() * windows[i]->frameGeometry().height();
            for (int j = i + 1; j < windows.size(); ++j)
                if (windows[i]->frameGeometry().intersects(windows[j]->frameGeometry()))
                    return false;
        }
        // Side by side and no gap: the frames cover the free part whole.
        return covered == (qint64)area.width() * area.height();
    }
    // Cascade: one size, each a step lower and further right, the last
    // (the main window) reaching the opposite corner, each stacked over
    // the one before it.
    QList<QWidget *> steps = windows;
    std::sort(steps.begin(), steps.end(),
              [](QWidget *a, QWidget *b) { return a->frameGeometry().x() < b->frameGeometry().x(); });
    return cascaded(steps, area, why);
}

bool cascaded(const QList<QWidget *> &windows, const QRect &area, QString *why)
{
    const QRect last = windows.back()->frameGeometry();
    if (windows.back() != frame || last.bottomRight() != area.bottomRight())
        return false;
    const QList<unsigned long> stack = x_stacking();
    *why += QStringLiteral(", stacked from the back:");
    for (unsigned long id : stack)
        for (QWidget *w : windows)
            if (w->winId() == id)
                *why += QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className());
    for (int i = 1; i < windows.size(); ++i)
        if (stack.indexOf(windows[i]->winId()) < stack.indexOf(windows[i - 1]->winId()))
            return false;
    for (int i = 0; i < windows.size(); ++i) {
        const QRect g = windows[i]->frameGeometry();
        if (g.size() != last.size())
            return false;
        if (i > 0) {
            const QPoint d = g.topLeft() - windows[i - 1]->frameGeometry().topLeft();
            if (d.x() <= 0 || d.x() != d.y())
                return false;
        }
    }
    return windows.front()->frameGeometry().topLeft() == area.topLeft();
}

}  // namespace

class WindowArrangeXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(results_in_their_tab());
    }
    void arrange_data();
    void arrange();
};

void WindowArrangeXwmTest::arrange_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("others");
    // The main window alone first, then with a Viewer and a do-file
    // editor open; each item after the other, as a user tries them.
    for (bool others : {false, true})
        for (const char *item : {"Tile", "Cascade", "Tile"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(item, others ? "three windows" : "main window alone")))
                << QString::fromLatin1(item) << others;
}

void WindowArrangeXwmTest::arrange()
{
    QFETCH(QString, item);
    QFETCH(bool, others);
    QList<QWidget *> windows{frame};
    if (others) {
        QWidget *viewer = desktop_shown<ViewerFrame>() ? desktop_shown<ViewerFrame>()
                                                        : open_with_tool<ViewerFrame>(QStringLiteral("New Viewer"));
        QWidget *doedit = desktop_shown<CDoEditor>() ? desktop_shown<CDoEditor>()
                                                      : open_with_tool<CDoEditor>(QStringLiteral("New Do-file Editor"));
        QVERIFY(viewer && doedit);
        // In the order they were opened, as the arrangement takes them.
        windows << viewer << doedit;
    }
    frame->activateWindow();
    frame->raise();
    QTRY_VERIFY(frame->isActiveWindow());
    QVERIFY(ui_x_click_menu_path(frame->menuBar(), {QStringLiteral("Window"), item}));
    const QRect area = frame->screen()->availableGeometry();
    QString why;
    QTRY_VERIFY2(laid_out(item, windows, area, &why), qPrintable(item + QStringLiteral(": ") + why));
    // The Results are still a tab filling the document area, and the main
    // window is the active one.
    QTRY_VERIFY(results_in_their_tab());
    QTRY_VERIFY(frame->isActiveWindow());
    keep_screen(QStringLiteral("window_%1_%2.png").arg(item.toLower(), others ? "three" : "alone"));
}

QTEST_MAIN(WindowArrangeXwmTest)
#include "window_arrange_xwm_test.moc"
