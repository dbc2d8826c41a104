// The number fields of the do-file editor's preferences sheet, typed into
// as a user types (on a real X server, with the program set up as
// korva-gui sets itself up): a number outside the field's range stays as
// typed and a message under the field says which numbers it takes; Apply
// then says so in a box, keeps the sheet open with the field focused and
// stores nothing; a number in range is stored. The tab width and the
// page-guide columns. A picture of the sheet with the message is kept.
#include <QtTest>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_options.h"
#include "ui/doedit/doedit_settings.h"

namespace {

CMainFrame *frame = nullptr;

// One case: a field of a sheet, an out-of-range number, an in-range one.
struct field_case {
    const char *name;       // the field's object name
    QString bad, good;
    QString message;        // what the field says of its range
    std::function<int()> stored;
};

// Drives the fields of the sheet w as a user: for each, the bad number
// typed (the message shown, the text kept), Apply (box, sheet open, nothing
// stored), the good number typed and Apply (no box, stored); then OK.
void drive(QWidget *w, QPushButton *apply, QPushButton *ok, const std::vector<field_case> &cases,
           const std::function<void(QWidget *, const field_case &)> &show, QString *failure, const QString &picture)
{
    for (const field_case &c : cases) {
        auto *f = w->findChild<QSpinBox *>(QLatin1String(c.name));
        if (!f) {
            *failure = QStringLiteral("no field ") + c.name;
            return;
        }
        show(w, c);
        const int before = c.stored();
        ui_retype_number(f, c.bad);
        if (f->text() != c.bad) {
            *failure = QStringLiteral("%1 shows %2 after %3 was typed").arg(c.name, f->text(), c.bad);
            return;
        }
        if (ui_number_message_shown(w) != c.message) {
            *failure = QStringLiteral("%1 says \"%2\"").arg(c.name, ui_number_message_shown(w));
            return;
        }
        qt_keep_picture(w, picture);
        const ui_press_result r = ui_press_answering_box(w, apply);
        if (r.box != c.message || !r.open || c.stored() != before) {
            *failure = QStringLiteral("%1: Apply said \"%2\", the sheet %3, %4 stored")
                           .arg(c.name, r.box, r.open ? "open" : "closed")
                           .arg(c.stored());
            return;
        }
        // The field is the sheet's focus (the keys go there once the sheet
        // is active again).
        if (w->focusWidget() != f && !f->isAncestorOf(w->focusWidget())) {
            QWidget *fw = w->focusWidget();
            *failure = QStringLiteral("%1 was not given the focus (%2 has it)")
                           .arg(c.name, fw ? QString::fromLatin1(fw->metaObject()->className()) + QLatin1Char(' ') + fw->objectName() : QStringLiteral("nothing"));
            return;
        }
        ui_retype_number(f, c.good);
        if (!ui_number_message_shown(w).isEmpty()) {
            *failure = QStringLiteral("%1 still says \"%2\" with %3").arg(c.name, ui_number_message_shown(w), c.good);
            return;
        }
        const ui_press_result g = ui_press_answering_box(w, apply);
        if (!g.box.isEmpty() || !g.open || c.stored() != c.good.toInt()) {
            *failure = QStringLiteral("%1: Apply of %2 said \"%3\", %4 stored").arg(c.name, c.good, g.box).arg(c.stored());
            return;
        }
    }
    ui_click_button(ok);
}

}  // namespace

class DoeditNumberFieldsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void doFileEditorSheet();
};

void DoeditNumberFieldsXvfbTest::doFileEditorSheet()
{
    desktop_observe([] { ui_click_menu_path(frame->menuBar(), {"Window", "Do-file Editor", "#1"}); });
    QTRY_VERIFY(desktop_shown<CDoEditor>());
    CDoEditor *ed = desktop_shown<CDoEditor>();
    ed->activateWindow();
    QTRY_VERIFY(ed->isActiveWindow());
    const std::vector<field_case> cases = {
        {"tabWidth", "65", "12", "Enter an integer between 1 and 64.", [] { return DoEditorSettings::Instance().TabWidth; }},
        {"tabWidth", "0", "4", "Enter an integer between 1 and 64.", [] { return DoEditorSettings::Instance().TabWidth; }},
        {"vGuildCols", "401", "100", "Enter an integer between 1 and 400.",
         [] { return DoEditorSettings::Instance().VGuildCols; }},
    };
    QString failure = QStringLiteral("the sheet did not open");
    bool closed = false;
    qt_when_modal([&](QWidget *w) {
        auto *sheet = qobject_cast<CDoEditorOptionsDlg *>(w);
        if (!sheet) {
            w->close();
            return;
        }
        failure.clear();
        drive(sheet, sheet->findChild<QPushButton *>(QStringLiteral("apply")),
              sheet->findChild<QPushButton *>(QStringLiteral("ok")), cases, [](QWidget *, const field_case &) {},
              &failure, QStringLiteral("doedit_number_field.png"));
        if (sheet->isVisible())
            sheet->reject();
        closed = true;
    });
    QVERIFY(ui_click_menu_path(ed->menuBar(), {"Edit", "Preferences..."}));
    QTRY_VERIFY(closed);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    ed->close();
}

QTEST_MAIN(DoeditNumberFieldsXvfbTest)
#include "doedit_number_fields_xvfb_test.moc"
