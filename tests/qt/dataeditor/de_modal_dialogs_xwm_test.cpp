// Every modal window the Data Editor opens stays usable while it disables
// the program's other windows, in a running session under a window
// manager: File > Print... and File > Print Preview from the Data Editor's
// menu bar, Font... from the Variables pane's context menu and the "..."
// of the Properties pane's Format row, each opened by the user's clicks
// through the X server. While it is up the window is enabled and the main
// window is not; the window's own button (Cancel) or Escape closes it, and
// the print dialog's Print prints the grid (to a PDF file here), with the
// document's title, the dataset's name, in its footer.
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/panes/property_pane.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardItem>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace de_session;

namespace {

// No print server: the print dialog finds no printer wherever the test runs.
const bool no_printers = qt_no_print_server();

// The button of the window whose caption (without "&") is one of texts.
QAbstractButton *button_in(QWidget *w, const QStringList &texts)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        QString t = b->text();
        t.remove(QLatin1Char('&'));
        if (texts.contains(t) && b->isVisible()) return b;
    }
    return nullptr;
}

// The item of the open context menu with the caption, clicked through the
// X server from the event loop (the item opens a modal window).
bool x_pick(const QString &caption)
{
    auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *a = m ? ui_menu_entry(m->actions(), caption) : nullptr;
    if (!a || !a->isEnabled() || !m->actionGeometry(a).isValid()) return false;
    const QPoint at = m->actionGeometry(a).center();
    later([m, at] { ui_x_click(m, at); });
    return true;
}

QString pdf_path() { return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + QStringLiteral("/grid.pdf"); }

}  // namespace

class DeModalDialogsXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        QVERIFY(no_printers);
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
    }
    void cleanupTestCase() { close_editor(); }
    void usableWhileTheOthersAreNot_data();
    void usableWhileTheOthersAreNot();
};

void DeModalDialogsXwmTest::usableWhileTheOthersAreNot_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("window");   // the class of the modal window
    QTest::addColumn<QString>("close");    // the button clicked, or "Escape"
    QTest::newRow("File > Print...") << "print" << "QPrintDialog" << "Cancel";
    QTest::newRow("File > Print... to a PDF file") << "print" << "QPrintDialog" << "Print";
    QTest::newRow("File > Print Preview") << "preview" << "QPrintPreviewDialog" << "Escape";
    QTest::newRow("Variables pane: Font...") << "font" << "QFontDialog" << "Cancel";
    QTest::newRow("Properties pane: Format ...") << "format" << "CVarPropFormatDlg" << "Cancel";
}

void DeModalDialogsXwmTest::usableWhileTheOthersAreNot()
{
    QFETCH(QString, opener);
    QFETCH(QString, window);
    QFETCH(QString, close);
    std::vector<step> s = fresh_data(main_);
    // The way the window is opened.
    if (opener == QLatin1String("print") || opener == QLatin1String("preview")) {
        const QStringList path{QStringLiteral("File"), menu_caption(opener == QLatin1String("print") ? "FILE_PRINT"
                                                                                                      : "FILE_PRINT_PREVIEW")};
        s.push_back({at_prompt,
                     [path] {
                         later([path] { ui_x_click_menu_path(editor()->MenuBar(), path); });
                         return true;
                     },
                     "the menu item clicked"});
    } else if (opener == QLatin1String("font")) {
        s.push_back({at_prompt,
                     [] {
                         CDataVarViewPane *v = editor()->Variables();
                         QTreeView *list = v->report();
                         const QRect row = list->visualRect(list->model()->index(0, VAR_COL_NAME));
                         if (!row.isValid()) return false;
                         const QPoint at = list->viewport()->mapToGlobal(row.center());
                         later([at] {
                             if (ui_x_pointer_to(at))
                                 ui_xdotool({QStringLiteral("click"), QStringLiteral("3")});
                         });
                         return true;
                     },
                     "a right click in the Variables pane"});
        s.push_back({any, [] { return x_pick(menu_caption("POPUP_FONT")); }, "Font... in its menu", SETTLE_LIMIT_MS});
    } else {
        // The grid's cursor on price; the Format row's value clicked, then
        // its "..." button.
        s.push_back({at_prompt,
                     [] {
                         DataGrid *g = grid();
                         return ui_x_click(grid_window(g)->cells(), cell_centre(g, 1, 1));
                     },
                     "a click on price[1]"});
        s.push_back({at_prompt,
                     [] {
                         CDataPropertyPane *p = editor()->Properties();
                         if (p->DisplayText(PROP_VAR_NAME) != QLatin1String("price")) return false;
                         const QModelIndex i = p->value_item(PROP_VAR_FORMAT)->index();
                         const QRect r = p->grid()->visualRect(i);
                         if (!r.isValid()) return false;
                         return ui_x_click(p->grid()->viewport(), r.center());
                     },
                     "a click on the Format row", SETTLE_LIMIT_MS});
        s.push_back({at_prompt,
                     [] {
                         CDataPropertyPane *p = editor()->Properties();
                         if (QToolButton *b = property_dots(p)) {
                             later([b] { ui_x_click(b, b->rect().center()); });
                             return true;
                         }
                         // The cell's editor opens with F2 where the click did not.
                         QTest::keyClick(p->grid(), Qt::Key_F2);
                         return false;
                     },
                     "its \"...\" button clicked", SETTLE_LIMIT_MS});
    }
    // The modal window: enabled over a disabled main window, closed by its
    // own button or Escape.
    QString seen;
    bool usable = false, main_disabled = false;
    s.push_back({any,
                 [&, window, close] {
                     QWidget *m = QApplication::activeModalWidget();
                     if (!m || !m->isVisible() || !m->inherits(window.toLatin1().constData())) return false;
                     if (!QTest::qWaitForWindowExposed(m, 100)) return false;
                     seen = QString::fromLatin1(m->metaObject()->className());
                     usable = m->isEnabled() && m->isActiveWindow();
                     QWidget *central = main_->centralWidget();
                     main_disabled = central && !central->isEnabled() && !main_->menuBar()->isEnabled();
                     qt_keep_picture(m, QStringLiteral("de_modal_%1.png").arg(window));
                     if (close == QLatin1String("Escape")) {
                         later([] { ui_x_keys({QStringLiteral("Escape")}); });
                         return true;
                     }
                     if (close == QLatin1String("Print")) {
                         // The printer writes a PDF file: its name typed
                         // into the dialog's field.
                         for (QLineEdit *e : m->findChildren<QLineEdit *>())
                             if (e->isVisible() && e->text().endsWith(QLatin1String(".pdf"))) ui_type_into(e, pdf_path());
                     }
                     QAbstractButton *b = button_in(m, {close, close == QLatin1String("Cancel") ? gui_text_ui_ex("BTN_CANCEL")
                                                                                                : close});
                     if (!b || !b->isEnabled()) return true;   // reported below; the watch closes it
                     later([b] { ui_x_click(b, b->rect().center()); });
                     return true;
                 },
                 "the modal window up", SETTLE_LIMIT_MS});
    s.push_back({any,
                 [&] {
                     QWidget *m = QApplication::activeModalWidget();
                     return !m && main_->centralWidget()->isEnabled() && editor() && editor()->isEnabled();
                 },
                 "the window closed by the user, the others enabled again", SETTLE_LIMIT_MS});
    QFile::remove(pdf_path());
    std::string failed;
    const bool ok = run(s, &failed);
    QCOMPARE(seen, window);
    QVERIFY2(usable, "the modal window is disabled or not active");
    QVERIFY2(main_disabled, "the main window stayed usable under the modal window");
    QVERIFY2(ok, failed.c_str());
    // Printed: the grid's page in the file, its footer led by the
    // document's title (the data have no file: "Untitled"), not by the
    // window's caption.
    if (close == QLatin1String("Print")) {
        QTRY_VERIFY(QFileInfo(pdf_path()).size() > 0);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf_path(), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        QString footer;
        for (const QString &line : page.split(QLatin1Char('\n')))
            if (line.contains(QLatin1String(" - Printed on "))) footer = line.trimmed();
        QVERIFY2(footer.startsWith(gui_text_ui_core("FN_UNTITLED") + QLatin1String(" - Printed on ")), qPrintable(footer));
    }
}

QTEST_MAIN(DeModalDialogsXwmTest)
#include "de_modal_dialogs_xwm_test.moc"
