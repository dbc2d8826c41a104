// The customisation sheet of the main window's and the Data Editor's bars
// is reached as a user reaches it, in a running session under a window
// manager: a right click on one of the window's tool bars (or a pane's
// caption) opens the bars' menu, whose last item opens the sheet over the
// window's menus by caption (without "&"), then "All Commands" and "New
// Menu"; closed with Escape, the window's menu bar is built again.
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/services/customize_sheet.h"

#include <QDockWidget>
#include <QListWidget>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

using namespace de_session;

namespace {

CCustomizeSheet *sheet_shown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<CCustomizeSheet *>(w); s && s->isVisible()) return s;
    return nullptr;
}

// A right click through the X server on the widget's point.
bool right_click(QWidget *w, QPoint at)
{
    if (!ui_x_pointer_to(ui_x_screen_point(w, at))) return false;
    QTest::qWait(50);
    return ui_xdotool({QStringLiteral("click"), QStringLiteral("3")});
}

}  // namespace

class BarsMenuCustomizeXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
    }
    void cleanupTestCase() { close_editor(); }
    void sheetFromTheBarsMenu_data();
    void sheetFromTheBarsMenu();
};

void BarsMenuCustomizeXwmTest::sheetFromTheBarsMenu_data()
{
    QTest::addColumn<bool>("in_editor");   // the Data Editor's, else the main window's
    QTest::addColumn<QString>("where");    // the object right-clicked
    QTest::newRow("main window's toolbar") << false << QStringLiteral("Korva Toolbar");
    QTest::newRow("Data Editor's Standard tool bar") << true << QStringLiteral("Standard");
    QTest::newRow("Data Editor's View tool bar") << true << QStringLiteral("View");
    QTest::newRow("Data Editor's Properties pane caption") << true << QStringLiteral("pane60042");
}

void BarsMenuCustomizeXwmTest::sheetFromTheBarsMenu()
{
    QFETCH(bool, in_editor);
    QFETCH(QString, where);
    std::vector<step> s;
    if (in_editor && !editor()) {
        for (const char *l : {"clear", "set obs 2", "generate x = _n", "edit"})
            s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
        s.push_back(editor_opened());
    }
    QMenuBar *before = nullptr;
    QStringList tops, seen;
    // Each click is sent from the event loop: the menu and the sheet run
    // loops of their own, in which the next step is then taken.
    s.push_back({at_prompt,
                 [&] {
                     QMainWindow *frame = in_editor ? static_cast<QMainWindow *>(editor()) : main_;
                     QWidget *w = frame ? frame->findChild<QWidget *>(where) : nullptr;
                     if (!w || !w->isVisible() || !ui_x_activate(frame)) return false;
                     before = frame->menuBar();
                     tops.clear();
                     for (QAction *a : before->actions())
                         if (a->menu()) tops << a->text().remove(QLatin1Char('&'));
                     // The bar's far end, or the middle of the pane's caption.
                     const QPoint at = qobject_cast<QDockWidget *>(w) ? QPoint(w->width() / 3, 8)
                                                                      : QPoint(w->width() - 4, w->height() / 2);
                     later([w, at] { right_click(w, at); });
                     return true;
                 },
                 "a right click"});
    s.push_back({any,
                 [] {
                     auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                     if (!m || !m->isVisible() || m->actions().isEmpty()) return false;
                     QAction *last = m->actions().back();
                     if (last->text() != QLatin1String("Customize...") || !last->isEnabled()) return false;
                     const QPoint at = m->actionGeometry(last).center();
                     later([m, at] { ui_x_click(m, at); });
                     return true;
                 },
                 "the bars' menu, its last item Customize... clicked"});
    s.push_back({any,
                 [&] {
                     CCustomizeSheet *sh = sheet_shown();
                     if (!sh || !sh->isActiveWindow()) return false;
                     seen.clear();
                     for (int i = 0; i < sh->Categories()->count(); ++i) seen << sh->Categories()->item(i)->text();
                     later([] { ui_x_keys({QStringLiteral("Escape")}); });
                     return true;
                 },
                 "the sheet shown and active"});
    s.push_back({any, [] { return !sheet_shown() && !QApplication::activeModalWidget(); }, "the sheet closed with Escape"});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QVERIFY(!tops.isEmpty());
    QCOMPARE(seen, tops + QStringList({"All Commands", "New Menu"}));
    // The bar is built again: the Data Editor's anew, the main window's
    // menus in its own bar.
    if (in_editor) QVERIFY(editor()->MenuBar() != before);
    QStringList now;
    for (QAction *a : (in_editor ? editor()->MenuBar() : main_->menuBar())->actions())
        if (a->menu()) now << a->text().remove(QLatin1Char('&'));
    QCOMPARE(now, tops);
}

QTEST_MAIN(BarsMenuCustomizeXwmTest)
#include "bars_menu_customize_xwm_test.moc"
