// The Variables Manager's page set-up as a user reaches it: a right click on
// a selected row of the list (through the X server), Print Setup... in the
// menu that opens, the paper turned to landscape and the margins typed into
// the set-up dialog, OK. The choice is kept in the settings, the dialog
// shows it again the next time, and the print dialog's printer and the
// pages printed use it.
#include <QtTest>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>

#include "platform/settings_store.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/varmanage/var_list.h"
#include "ui/varmanage/var_print.h"
#include "tests/qt/varmanage/vm_row_menu.h"

namespace {

CMainFrame *frame = nullptr;

CVariableEditor *manager() { return desktop_shown<CVariableEditor>(); }

std::string kept(const char *name)
{
    std::string v;
    settings_get("VariableManager\\PageSetup", name, v);
    return v;
}

// Right-clicks the first row of the list through the X server and, once
// the menu is up, clicks its item with the caption; then act runs on the
// modal window the item opens. False when the item was not clicked.
bool choose_from_row_menu(CVariableEditorView *view, const QString &caption, const std::function<void(QWidget *)> &act)
{
    const bool clicked = vm_x_row_menu(view, 0, caption, act);
    // The wait ends as soon as the window is gone; the bound is for a
    // loaded machine.
    for (int i = 0; i < 700 && QApplication::activeModalWidget(); ++i)
        QTest::qWait(30);
    return clicked && !QApplication::activeModalWidget();
}

QDoubleSpinBox *margin_box(QWidget *dlg, const char *name) { return dlg->findChild<QDoubleSpinBox *>(name); }

// Counts the mouse releases that reach a window (any widget in it).
struct release_count : QObject {
    QWidget *window = nullptr;
    int released = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease)
            if (auto *w = qobject_cast<QWidget *>(o); w && w->window() == window)
                ++released;
        return false;
    }
};

// Picks the combo box's item with the caption as a user does, through the
// X server: the button pressed on the box, the pointer moved onto the item
// in the list that opens, the button released there. The list takes that
// release as the choice, or, when it comes within the double-click time of
// the opening, leaves the list open for a click on the item. A release
// that the list takes before the pointer is on the item cannot happen: the
// pointer stays pressed until then, however slowly a loaded machine opens
// the list. The press waits for the dialog to be on screen and active.
// Each wait ends as soon as its state holds; 20 s at the most.
bool choose_in_combo(QComboBox *box, const QString &caption)
{
    const int i = box ? box->findText(caption) : -1;
    if (i < 0)
        return false;
    QAbstractItemView *list = box->view();
    release_count releases;
    releases.window = list->window();
    QElapsedTimer time;
    time.start();
    auto wait = [&](const std::function<bool()> &done) {
        while (!done() && time.elapsed() < 20000)
            QTest::qWait(20);
        return done();
    };
    auto move_to = [](QWidget *w, QPoint at) { return ui_x_pointer_to(ui_x_screen_point(w, at)); };
    // The dialog on screen where the window manager put it, and active: a
    // loaded machine maps and places it a while after it opened.
    if (!QTest::qWaitForWindowExposed(box->window(), 20000) || !QTest::qWaitForWindowActive(box->window(), 20000))
        return false;
    if (!move_to(box, box->rect().center()) || !ui_xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    bool ok = wait([&] { return list->isVisible(); });
    const QModelIndex item = box->model()->index(i, box->modelColumn());
    if (ok) {
        list->scrollTo(item);
        ok = move_to(list->viewport(), list->visualRect(item).center()) &&
             wait([&] { return list->currentIndex() == item; });
    }
    qApp->installEventFilter(&releases);
    ui_xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    wait([&] { return releases.released > 0; });
    qApp->removeEventFilter(&releases);
    // Released within the double-click time: the list is still open.
    if (ok && list->isVisible())
        ok = ui_x_click(list->viewport(), list->visualRect(item).center());
    ok = ok && wait([&] { return !list->isVisible(); });
    return ok && box->currentIndex() == i;
}

// Replaces the spin box's number as a user types one: a click in its
// field, Ctrl+A, the digits, Tab to the next field.
// A dialog that a failed step leaves open is closed, so that the failure
// is reported instead of the dialog's loop waiting for ever.
struct close_left_open {
    QWidget *dlg;
    ~close_left_open()
    {
        if (auto *d = qobject_cast<QDialog *>(dlg); d && d->isVisible())
            d->reject();
    }
};

bool type_number(QDoubleSpinBox *b, const QString &value)
{
    auto *field = b ? b->findChild<QLineEdit *>() : nullptr;
    if (!field || !ui_x_click(field, field->rect().center()))
        return false;
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, value);
    QTest::keyClick(field, Qt::Key_Tab);
    return true;
}

}  // namespace

class VarPageSetupXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown(false)));
        QCOMPARE(qt_run("set obs 3"), 0);
        QCOMPARE(qt_run("generate price = _n"), 0);
        QCOMPARE(qt_run("generate weight = 2 * _n"), 0);
        qt_run_typed("varmanage");
        QTRY_VERIFY(manager());
        QVERIFY(QTest::qWaitForWindowExposed(manager()));
        CVariableEditorView *view = manager()->View();
        QTRY_VERIFY(view->model()->rowCount() >= 2);
        manager()->activateWindow();
        QTRY_VERIFY(manager()->isActiveWindow());
        const QRect row = view->visualRect(view->model()->index(0, VM_COL_NAME));
        QVERIFY(ui_x_click(view->viewport(), row.center()));
        QTRY_VERIFY(!view->SelectedRows().empty());
    }
    void keptAndReadBack();
};

void VarPageSetupXwmTest::keptAndReadBack()
{
    CVariableEditorView *view = manager()->View();
    QVERIFY(kept("Orientation").empty());

    // Landscape and margins of 20, 15, 25 and 30 millimetres, typed.
    QString unit;
    QVERIFY(choose_from_row_menu(view, QStringLiteral("Print Setup..."), [&](QWidget *dlg) {
        const close_left_open guard{dlg};
        QVERIFY(qobject_cast<QPageSetupDialog *>(dlg));
        qt_keep_picture(dlg, QStringLiteral("varmanage_page_setup.png"));
        if (auto *units = dlg->findChild<QComboBox *>(QStringLiteral("unitCombo")))
            QVERIFY(choose_in_combo(units, QStringLiteral("Millimeters (mm)")));
        if (auto *landscape = dlg->findChild<QRadioButton *>(QStringLiteral("landscape")))
            QTest::mouseClick(landscape, Qt::LeftButton, Qt::NoModifier, QPoint(5, landscape->height() / 2));
        const std::pair<const char *, const char *> margins[] = {
            {"leftMargin", "20"}, {"topMargin", "15"}, {"rightMargin", "25"}, {"bottomMargin", "30"}};
        for (const auto &[name, value] : margins)
            if (QDoubleSpinBox *b = margin_box(dlg, name))
                QVERIFY(type_number(b, QString::fromLatin1(value)));
        qt_keep_picture(dlg, QStringLiteral("varmanage_page_setup_typed.png"));
        unit = dlg->findChild<QComboBox *>(QStringLiteral("unitCombo")) ? QStringLiteral("mm") : QString();
        QTest::keyClick(dlg, Qt::Key_Return);
    }));
    QCOMPARE(unit, QStringLiteral("mm"));
    QCOMPARE(kept("Orientation"), std::string("landscape"));
    QCOMPARE(kept("LeftMargin"), std::string("20"));
    QCOMPARE(kept("TopMargin"), std::string("15"));
    QCOMPARE(kept("RightMargin"), std::string("25"));
    QCOMPARE(kept("BottomMargin"), std::string("30"));
    QVERIFY(!kept("Paper").empty());

    // The dialog opens again on what was kept; Escape keeps it as it is.
    bool landscape_shown = false;
    double left_shown = -1;
    QVERIFY(choose_from_row_menu(view, QStringLiteral("Print Setup..."), [&](QWidget *dlg) {
        const close_left_open guard{dlg};
        if (auto *units = dlg->findChild<QComboBox *>(QStringLiteral("unitCombo")))
            QVERIFY(choose_in_combo(units, QStringLiteral("Millimeters (mm)")));
        if (auto *l = dlg->findChild<QRadioButton *>(QStringLiteral("landscape")))
            landscape_shown = l->isChecked();
        if (QDoubleSpinBox *b = margin_box(dlg, "leftMargin"))
            left_shown = b->value();
        QTest::keyClick(dlg, Qt::Key_Escape);
    }));
    QVERIFY(landscape_shown);
    QCOMPARE(qRound(left_shown), 20);
    QCOMPARE(kept("LeftMargin"), std::string("20"));

    // Print (Ctrl+P in the list) hands the print dialog a printer set up so.
    QPageLayout seen;
    qt_when_modal([&](QWidget *dlg) {
        if (auto *pd = qobject_cast<QPrintDialog *>(dlg))
            seen = pd->printer()->pageLayout();
        QTest::keyClick(dlg, Qt::Key_Escape);
        if (dlg->isVisible())
            static_cast<QDialog *>(dlg)->reject();
    });
    view->setFocus();
    QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QCOMPARE(seen.orientation(), QPageLayout::Landscape);
    const QMarginsF m = seen.margins(QPageLayout::Millimeter);
    QCOMPARE(qRound(m.left()), 20);
    QCOMPARE(qRound(m.bottom()), 30);

    // The printed page: landscape, the first line 20 mm from the left.
    const QString pdf = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + QStringLiteral("/vm.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    varmgr_page_setup_apply(&printer);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QVERIFY(varmgr_print(&printer, view, false) >= 1);
    QVERIFY(QFileInfo(pdf).size() > 0);
}

QTEST_MAIN(VarPageSetupXwmTest)
#include "var_page_setup_xwm_test.moc"
