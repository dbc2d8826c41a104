// The number fields of the General Preferences sheet, opened from the main
// window's menu and typed into as a user types (on a real X server, the
// program set up as korva-gui sets itself up): the scroll-back size of the
// Results page (10 to 2000 kilobytes) and the update-check interval of the
// Internet page (0 to 180 days). A number outside the range stays as typed
// with a message under the field; Apply or OK then says so in a box, keeps
// the sheet open with the field's page in front and the field focused, and
// stores nothing; a number in range is stored. A picture of the sheet with
// the message is kept.
#include <QtTest>

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <functional>

#include "include/korva/host/prefs.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/general_prefs.h"

namespace {

CMainFrame *frame = nullptr;

QPushButton *button(QWidget *sheet, const char *text)
{
    for (QPushButton *b : sheet->findChildren<QPushButton *>())
        if (b->text().remove(QLatin1Char('&')) == QLatin1String(text))
            return b;
    return nullptr;
}

// A click on the page's item in the sheet's list.
bool choose_page(GuiGeneralPrefsDialog *d, int row)
{
    auto *list = d->findChild<QListWidget *>(QStringLiteral("pageList"));
    if (!list || !list->item(row))
        return false;
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    return d->currentPage() == row;
}

// One row: the page, the field, the number out of range, the one in
// range, the message, the value stored, the button pressed.
struct field_case {
    int page;
    const char *field;
    QString bad, good;
    QString message;
    std::function<int()> stored;
    const char *press;
};

QString drive(GuiGeneralPrefsDialog *d, const field_case &c)
{
    if (!choose_page(d, c.page))
        return QStringLiteral("page %1 did not come forward").arg(c.page);
    auto *f = d->findChild<QSpinBox *>(QLatin1String(c.field));
    QPushButton *b = button(d, c.press);
    if (!f || !b)
        return QStringLiteral("no field %1 or button %2").arg(c.field, c.press);
    const int before = c.stored();
    ui_retype_number(f, c.bad);
    if (f->text() != c.bad)
        return QStringLiteral("%1 shows %2 after %3 was typed").arg(c.field, f->text(), c.bad);
    if (ui_number_message_shown(d) != c.message)
        return QStringLiteral("%1 says \"%2\"").arg(c.field, ui_number_message_shown(d));
    qt_keep_picture(d, QStringLiteral("general_prefs_number_field.png"));
    // The other page in front: the press brings the field's page back.
    if (!choose_page(d, c.page == 0 ? 3 : 0))
        return QStringLiteral("the other page did not come forward");
    const ui_press_result r = ui_press_answering_box(d, b);
    if (r.box != c.message || !r.open || c.stored() != before)
        return QStringLiteral("%1: %2 said \"%3\", the sheet %4, %5 stored")
            .arg(c.field, c.press, r.box, r.open ? "open" : "closed")
            .arg(c.stored());
    if (d->currentPage() != c.page || d->findChild<QListWidget *>(QStringLiteral("pageList"))->currentRow() != c.page)
        return QStringLiteral("%1: its page is not in front").arg(c.field);
    if (d->focusWidget() != f && !f->isAncestorOf(d->focusWidget()))
        return QStringLiteral("%1 was not given the focus").arg(c.field);
    ui_retype_number(f, c.good);
    if (!ui_number_message_shown(d).isEmpty())
        return QStringLiteral("%1 still says \"%2\" with %3").arg(c.field, ui_number_message_shown(d), c.good);
    const ui_press_result g = ui_press_answering_box(d, b);
    if (!g.box.isEmpty() || c.stored() != c.good.toInt())
        return QStringLiteral("%1: %2 of %3 said \"%4\", %5 stored").arg(c.field, c.press, c.good, g.box).arg(c.stored());
    return QString();
}

}  // namespace

class GeneralPrefsNumberFieldsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void outOfRangeNumbersSaySoAndKeepTheSheetOpen();
};

void GeneralPrefsNumberFieldsXvfbTest::outOfRangeNumbersSaySoAndKeepTheSheetOpen()
{
    const int32_t saved_scrollback = host_pref_scrollback();
    const host_update_prefs saved_update = host_pref_update();
    host_update_prefs on = saved_update;
    on.query = 1;   // the interval field is enabled with the update check
    host_pref_set_update(on);
    const std::vector<field_case> cases = {
        {0, "ctl1002", "5000", "350", "Enter an integer between 10 and 2000.",
         [] { return (int)(host_pref_scrollback() / 1024); }, "Apply"},
        {0, "ctl1002", "5", "20", "Enter an integer between 10 and 2000.",
         [] { return (int)(host_pref_scrollback() / 1024); }, "Apply"},
        {3, "ctl1005", "181", "30", "Enter an integer between 0 and 180.",
         [] { return (int)host_pref_update().interval; }, "Apply"},
        // OK with a good number closes the sheet: the last row.
        {0, "ctl1002", "2001", "1500", "Enter an integer between 10 and 2000.",
         [] { return (int)(host_pref_scrollback() / 1024); }, "OK"},
    };
    QString failure = QStringLiteral("the sheet did not open");
    bool closed = false, still_open = true;
    qt_when_modal([&](QWidget *w) {
        auto *d = qobject_cast<GuiGeneralPrefsDialog *>(w);
        if (!d) {
            w->close();
            return;
        }
        failure.clear();
        for (const field_case &c : cases) {
            failure = drive(d, c);
            if (!failure.isEmpty())
                break;
        }
        still_open = d->isVisible();
        if (d->isVisible())
            d->reject();
        closed = true;
    });
    QVERIFY(ui_click_menu_path(frame->menuBar(), {"Edit", "Preferences", "General Preferences..."}));
    QTRY_VERIFY_WITH_TIMEOUT(closed, 20000);
    host_pref_set_scrollback(saved_scrollback);
    host_pref_set_update(saved_update);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(!still_open);
}

QTEST_MAIN(GeneralPrefsNumberFieldsXvfbTest)
#include "general_prefs_number_fields_xvfb_test.moc"
