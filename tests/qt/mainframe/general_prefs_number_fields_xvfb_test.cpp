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

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <functional>

#include "include/korva/host/prefs.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/general_prefs.h"
#include "ui/shell/gui_number_field.h"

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

// The clock a hold is timed by, moved on by the test instead of waiting
// for it.
qint64 fake_ms = 0;
qint64 fake_clock() { return fake_ms; }

// One arrow of the field held down by the user: its button pressed with
// the mouse (the field repeats the step while the button stays down), or
// its key pressed and repeated as a held key repeats.
struct holder {
    QSpinBox *f;
    bool up, mouse;
    QPoint at;
    void press()
    {
        if (mouse) {
            QStyleOptionSpinBox opt;
            opt.initFrom(f);
            opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
            opt.buttonSymbols = f->buttonSymbols();
            opt.frame = f->hasFrame();
            opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
            at = f->style()->subControlRect(QStyle::CC_SpinBox, &opt, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, f).center();
            QTest::mousePress(f, Qt::LeftButton, Qt::NoModifier, at);
        } else {
            QTest::keyPress(f, up ? Qt::Key_Up : Qt::Key_Down);
        }
    }
    // A key held repeats by itself; a button held, the field repeats.
    void keep()
    {
        if (mouse)
            return;
        QKeyEvent repeat(QEvent::KeyPress, up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(f, &repeat);
    }
    void release()
    {
        if (mouse)
            QTest::mouseRelease(f, Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::keyRelease(f, up ? Qt::Key_Up : Qt::Key_Down);
    }
};

// The steps seen while the arrow is held: `n` of them, each the change of
// the field's value from the one before; empty when the field stopped.
QList<int> steps_while_held(holder &h, int n)
{
    QList<int> steps;
    int last = h.f->value();
    auto conn = QObject::connect(h.f, &QSpinBox::valueChanged, [&](int v) {
        steps << v - last;
        last = v;
    });
    QElapsedTimer bound;
    bound.start();
    while (steps.size() < n && bound.elapsed() < 20000) {
        h.keep();
        QTest::qWait(20);
    }
    QObject::disconnect(conn);
    return steps.mid(0, n);
}

}  // namespace

class GeneralPrefsNumberFieldsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void outOfRangeNumbersSaySoAndKeepTheSheetOpen();
    void scrollbackArrowsGoInHundredsAfterALongHold();
    void schemeChoiceAndIntervalArrowsByHand();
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

void GeneralPrefsNumberFieldsXvfbTest::scrollbackArrowsGoInHundredsAfterALongHold()
{
    const int32_t saved_scrollback = host_pref_scrollback();
    GuiNumberField::SetHoldClock(fake_clock);
    // (arrow, held by, the steps before 1000 seconds, the steps after)
    struct hold_case {
        const char *how;
        bool up, mouse;
        int before, after;
    };
    const std::vector<hold_case> cases = {
        {"up button held", true, true, 1, 100},
        {"down button held", false, true, -1, -100},
        {"Up key held", true, false, 1, 100},
        {"Down key held", false, false, -1, -100},
    };
    QStringList failures;
    bool closed = false;
    qt_when_modal([&](QWidget *w) {
        auto *d = qobject_cast<GuiGeneralPrefsDialog *>(w);
        if (!d) {
            w->close();
            return;
        }
        auto *f = d->findChild<QSpinBox *>(QStringLiteral("ctl1002"));
        if (!choose_page(d, 0) || !f) {
            failures << QStringLiteral("no scroll-back field on the Results page");
        } else {
            for (const hold_case &c : cases) {
                ui_retype_number(f, QStringLiteral("1000"));
                holder h{f, c.up, c.mouse, {}};
                fake_ms = 5000;
                h.press();
                const QList<int> early = steps_while_held(h, 3);
                // 999 seconds held: still single steps.
                fake_ms = 5000 + 999 * 1000;
                const QList<int> late_not_yet = steps_while_held(h, 1);
                fake_ms = 5000 + 1000 * 1000;
                const QList<int> late = steps_while_held(h, 2);
                h.release();
                const QList<int> want_early = {c.before, c.before, c.before};
                const QList<int> want_late = {c.after, c.after};
                if (early.mid(0, 3) != want_early || late_not_yet != QList<int>{c.before} || late != want_late) {
                    auto text = [](const QList<int> &l) {
                        QStringList t;
                        for (int v : l)
                            t << QString::number(v);
                        return t.join(QLatin1Char(' '));
                    };
                    failures << QStringLiteral("%1: steps %2, at 999 s %3, after 1000 s %4")
                                    .arg(c.how, text(early), text(late_not_yet), text(late));
                }
                // A new hold starts again with single steps.
                fake_ms = 5000 + 2000 * 1000;
                holder again{f, c.up, c.mouse, {}};
                again.press();
                const QList<int> fresh = steps_while_held(again, 1);
                again.release();
                if (fresh != QList<int>{c.before})
                    failures << QStringLiteral("%1: a new hold stepped %2").arg(c.how).arg(fresh.value(0));
            }
        }
        d->reject();
        closed = true;
    });
    QVERIFY(ui_click_menu_path(frame->menuBar(), {"Edit", "Preferences", "General Preferences..."}));
    QTRY_VERIFY_WITH_TIMEOUT(closed, 20000);
    GuiNumberField::SetHoldClock(nullptr);
    host_pref_set_scrollback(saved_scrollback);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

// The colour scheme chosen from its list by clicks, and the update-check
// interval's up arrow held: (what the user does -> what the sheet shows).
void GeneralPrefsNumberFieldsXvfbTest::schemeChoiceAndIntervalArrowsByHand()
{
    const host_update_prefs saved_update = host_pref_update();
    host_update_prefs on = saved_update;
    on.query = 1;
    host_pref_set_update(on);
    const int color_ids[7] = {1151, 1145, 1146, 1147, 1148, 1149, 1150};
    const int box_ids[8] = {1015, 1018, 1019, 1020, 1021, 1022, 1023, 1024};
    // (scheme chosen, its colour buttons and check boxes enabled)
    const std::vector<std::pair<QString, bool>> schemes = {
        {"Custom 1", true}, {"Ocean", false}, {"Custom 2", true}, {"Standard", false}, {"Custom 3", true}};
    QStringList failures;
    bool closed = false;
    qt_when_modal([&](QWidget *w) {
        auto *d = qobject_cast<GuiGeneralPrefsDialog *>(w);
        if (!d) {
            w->close();
            return;
        }
        for (int page : {0, 1}) {
            if (!choose_page(d, page)) {
                failures << QStringLiteral("page %1 did not come forward").arg(page);
                continue;
            }
            QWidget *p = d->page(page);
            auto *combo = p->findChild<QComboBox *>(QStringLiteral("ctl1040"));
            if (!combo) {
                failures << QStringLiteral("page %1 has no scheme list").arg(page);
                continue;
            }
            for (const auto &[name, enabled] : schemes) {
                if (!ui_choose_in_combo(combo, combo->findText(name)) || combo->currentText() != name) {
                    failures << QStringLiteral("page %1: %2 could not be chosen").arg(page).arg(name);
                    continue;
                }
                for (int id : color_ids)
                    if (QWidget *c = p->findChild<QWidget *>(QStringLiteral("ctl%1").arg(id)); !c || c->isEnabled() != enabled)
                        failures << QStringLiteral("page %1, %2: colour button %3 %4").arg(page).arg(name).arg(id).arg(c && c->isEnabled() ? "enabled" : "not enabled");
                for (int id : box_ids)
                    if (QWidget *c = p->findChild<QWidget *>(QStringLiteral("ctl%1").arg(id)); !c || c->isEnabled() != enabled)
                        failures << QStringLiteral("page %1, %2: check box %3 %4").arg(page).arg(name).arg(id).arg(c && c->isEnabled() ? "enabled" : "not enabled");
            }
        }
        // The interval's up button held from 175: it stops at 180.
        if (choose_page(d, 3)) {
            auto *f = d->findChild<QSpinBox *>(QStringLiteral("ctl1005"));
            if (!f) {
                failures << QStringLiteral("no interval field");
            } else {
                ui_retype_number(f, QStringLiteral("175"));
                holder h{f, true, true, {}};
                h.press();
                int highest = f->value();
                auto conn = QObject::connect(f, &QSpinBox::valueChanged, [&highest](int v) { highest = qMax(highest, v); });
                QTRY_VERIFY_WITH_TIMEOUT(f->value() == 180, 20000);
                // Held on at the top, it stays there.
                QTest::qWait(600);
                h.release();
                QObject::disconnect(conn);
                if (highest != 180 || f->value() != 180 || f->text() != QLatin1String("180"))
                    failures << QStringLiteral("the interval went to %1 (shows %2)").arg(highest).arg(f->text());
            }
        } else {
            failures << QStringLiteral("the Internet page did not come forward");
        }
        d->reject();
        closed = true;
    });
    QVERIFY(ui_click_menu_path(frame->menuBar(), {"Edit", "Preferences", "General Preferences..."}));
    QTRY_VERIFY_WITH_TIMEOUT(closed, 20000);
    host_pref_set_update(saved_update);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

QTEST_MAIN(GeneralPrefsNumberFieldsXvfbTest)
#include "general_prefs_number_fields_xvfb_test.moc"
