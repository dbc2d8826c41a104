// The programmed dialog's windows: one per listed control, placed in layout
// units, each reporting the user's actions to the kernel, which keeps the
// macros and says what every control shows.
#include "ui/progdlg/prog_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "include/korva/host/wdlg.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"

namespace {

// Set by host_show while its dialog runs and read by the refresh and close hooks. A QPointer turns
// null by itself when the dialog is destroyed.
QPointer<ProgDialog> current_dialog;

// A combo that is always open: its edit part above its list.
class SimpleCombo : public QWidget {
public:
    explicit SimpleCombo(QWidget *parent) : QWidget(parent)
    {
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        edit = new QLineEdit(this);
        list = new QListWidget(this);
        lay->addWidget(edit);
        // The stretch of 1 gives the list all the height that the edit part leaves.
        lay->addWidget(list, 1);
        // Focus given to the combo as a whole goes to its edit part.
        setFocusProxy(edit);
    }
    QLineEdit *edit;
    QListWidget *list;
};

// The length is passed along, so the text is not cut at a zero byte.
QString qs(const std::string &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A button's label as Qt shows it: an "&" left in the label is a letter,
// not a mnemonic mark.
QString label_text(const char *text) { return QString::fromUtf8(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The range test relies on the combo types having consecutive values. build() asks is_simple
// first, so it does not matter there whether the simple types fall inside the range.
bool is_combo(int32_t type) { return type >= WDLG_SCOMBO && type <= WDLG_MCOMBO; }
bool is_simple(int32_t type) { return type == WDLG_SSIMPLE || type == WDLG_MSIMPLE; }

// The dialog's own font and the base units given to the kernel both come from here; they must stay
// the same font, or the layout would be measured with other letters than those shown.
QFont dialog_font() { return QApplication::font("QDialog"); }

}  // namespace

ProgDialog::ProgDialog(QWidget *parent, const QString &title) : QDialog(parent)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("ProgDialog"));
    setFont(dialog_font());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The dialog lives on the stack of host_show, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// Null stands for an index out of range and also for a control that got no widget, so callers have
// to test the result.
QWidget *ProgDialog::control(int index) const
{
    return index >= 0 && index < static_cast<int>(controls_.size()) ? controls_[index] : nullptr;
}

void ProgDialog::build()
{
    const wdlg_state &st = host_wdlg_state();
    // Every control gets a slot, null at first, so a position in controls_ is always the kernel's
    // index, even when a control is left without a widget.
    controls_.assign(st.count, nullptr);
    for (int i = 0; i < st.count; ++i) {
        const wdlg_control &c = st.controls[i];
        const QRect r(host_wdlg_px_x(c.x), host_wdlg_px_y(c.y), host_wdlg_px_x(c.width), host_wdlg_px_y(c.height));
        QWidget *w = nullptr;
        switch (c.type) {
        case WDLG_STATIC: {
            // A static's options hold either an alignment or a frame kind, the frames being the
            // values from WDLG_ALIGN_BLACKFRAME up. A frame that is neither black nor gray is
            // drawn white.
            if (c.options >= WDLG_ALIGN_BLACKFRAME) {
                auto *f = new QFrame(this);
                f->setFrameShape(QFrame::Box);
                f->setLineWidth(1);
                const QColor colour = c.options == WDLG_ALIGN_BLACKFRAME ? QColor(Qt::black)
                                      : c.options == WDLG_ALIGN_GRAYFRAME ? QColor(Qt::gray)
                                                                           : QColor(Qt::white);
                QPalette p = f->palette();
                // A plain box frame is drawn in the palette's WindowText colour, so this sets the
                // colour of the line.
                p.setColor(QPalette::WindowText, colour);
                f->setPalette(p);
                w = f;
            } else {
                auto *l = new QLabel(this);
                l->setWordWrap(true);
                // WDLG_ALIGN_FILL is shown centred, and an option not named here is shown on the
                // left.
                const Qt::Alignment a = c.options == WDLG_ALIGN_RIGHT ? Qt::AlignRight
                                        : (c.options == WDLG_ALIGN_CENTER || c.options == WDLG_ALIGN_FILL)
                                            ? Qt::AlignHCenter
                                            : Qt::AlignLeft;
                l->setAlignment(a | Qt::AlignTop);
                w = l;
            }
            break;
        }
        case WDLG_BUTTON: {
            auto *b = new QPushButton(label_text(c.text), this);
            b->setAutoDefault(true);
            // This is the mark Qt knows of; which button Return presses is decided in
            // keyPressEvent from the kernel's default_index.
            b->setDefault(c.options & WDLG_OPT_DEFAULT);
            // Nothing is applied after the call: the kernel can have the controls redrawn or the
            // dialog closed through the hooks set in prog_dialog_install.
            connect(b, &QPushButton::clicked, this, [i] { host_wdlg_on_button(i); });
            w = b;
            break;
        }
        case WDLG_CHECK: {
            auto *b = new QCheckBox(label_text(c.text), this);
            // Turning the layout direction round puts the box to the right of its label.
            if (c.options & WDLG_OPT_LABEL_LEFT)
                b->setLayoutDirection(Qt::RightToLeft);
            // clicked comes from the user's action and not from setChecked, so the marks set by
            // apply_views are not reported back. Qt has already toggled the box by then;
            // apply_views puts the kernel's answer in its place.
            connect(b, &QCheckBox::clicked, this, [this, i] {
                host_wdlg_on_check(i);
                apply_views();
            });
            w = b;
            break;
        }
        case WDLG_RADBEGIN:
        case WDLG_RADIO:
        case WDLG_RADEND: {
            auto *b = new QRadioButton(label_text(c.text), this);
            // The groups are the kernel's: one parent may hold several.
            b->setAutoExclusive(false);
            if (c.options & WDLG_OPT_LABEL_LEFT)
                b->setLayoutDirection(Qt::RightToLeft);
            // With Qt's exclusion off, a click leaves the group's other buttons as they were until
            // apply_views sets each one from the kernel's state.
            connect(b, &QRadioButton::clicked, this, [this, i] {
                host_wdlg_on_radio(i);
                apply_views();
            });
            w = b;
            break;
        }
        case WDLG_EDIT:
        case WDLG_PASSWORD: {
            // The black frame one pixel larger on each side.
            auto *frame = new QFrame(this);
            frame->setObjectName(QStringLiteral("wdlg_decoration_%1").arg(i + WDLG_DECORATION_ID));
            frame->setFrameShape(QFrame::Box);
            QPalette p = frame->palette();
            p.setColor(QPalette::WindowText, Qt::black);
            frame->setPalette(p);
            // An edit at 10, 10 of 100 by 20 pixels gets a frame at 9, 9 of 102 by 22.
            frame->setGeometry(r.adjusted(-1, -1, 1, 1));
            // The edit is made after the frame and so lies above it. Only the edit goes into
            // controls_; the frame is left to its parent, the dialog.
            auto *e = new QLineEdit(this);
            e->setFrame(false);
            // For edits the options are the longest text allowed; zero or less leaves Qt's own
            // limit.
            if (c.options > 0)
                e->setMaxLength(c.options);
            if (c.type == WDLG_PASSWORD)
                e->setEchoMode(QLineEdit::Password);
            // textEdited is sent for the user's typing but not for setText, so the texts written
            // by apply_views do not come back to the kernel as edits.
            connect(e, &QLineEdit::textEdited, this, [i](const QString &t) { host_wdlg_on_edit(i, t.toUtf8().constData()); });
            w = e;
            break;
        }
        default:
            if (is_simple(c.type)) {
                auto *s = new SimpleCombo(this);
                connect(s->edit, &QLineEdit::textEdited, this,
                        [i](const QString &t) { host_wdlg_on_edit(i, t.toUtf8().constData()); });
                connect(s->list, &QListWidget::itemClicked, this, [this, i](QListWidgetItem *item) {
                    // The item's text must be taken before apply_views, which clears the list and
                    // deletes the item.
                    host_wdlg_on_combo_choice(i, item->text().toUtf8().constData());
                    apply_views();
                });
                w = s;
            } else if (is_combo(c.type)) {
                auto *cb = new QComboBox(this);
                cb->setEditable(true);
                // Otherwise Return in the edit part would add the typed text to the list, whose
                // entries are the kernel's.
                cb->setInsertPolicy(QComboBox::NoInsert);
                cb->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                connect(cb->lineEdit(), &QLineEdit::textEdited, this,
                        [i](const QString &t) { host_wdlg_on_edit(i, t.toUtf8().constData()); });
                // activated is sent for a choice by the user, also when the same row is chosen
                // again, but not when apply_views refills the list.
                connect(cb, &QComboBox::activated, this, [this, i, cb](int row) {
                    host_wdlg_on_combo_choice(i, cb->itemText(row).toUtf8().constData());
                    apply_views();
                });
                w = cb;
            }
            break;
        }
        // A type that no case knows gets no widget, and its slot stays null.
        if (!w)
            continue;
        w->setObjectName(QStringLiteral("wdlg_%1").arg(i));
        if (auto *cb = qobject_cast<QComboBox *>(w)) {
            // A drop-down combo's height is its list's: the closed box
            // keeps its own height, and the list shows what fits.
            const int closed = cb->sizeHint().height();
            // With a height of 120, a closed box of 24 and lines of 16 pixels, (120 - 24) / 16
            // gives 6 rows. A height below the closed box gives a negative number, which becomes
            // 1; the inner max keeps the divisor from being zero.
            cb->setMaxVisibleItems(std::max(1, (r.height() - closed) / std::max(1, cb->fontMetrics().height())));
            // The height comes out as the closed box's in both cases: 120 is cut to 24, and 10 is
            // raised to 24. The width stays as defined.
            w->setGeometry(QRect(r.topLeft(), QSize(r.width(), std::min(r.height(), closed)).expandedTo(QSize(r.width(), closed))));
        } else {
            w->setGeometry(r);
        }
        if (c.type == WDLG_STATIC)
            w->setFocusPolicy(Qt::NoFocus);
        controls_[i] = w;
    }
    // Tab order: the non-static controls in definition order.
    QWidget *prev = nullptr;
    // Each call puts a control behind the one before it, so they must be made in this order;
    // controls passed over do not break the chain.
    for (int i = 0; i < st.count; ++i) {
        QWidget *w = controls_[i];
        if (!w || st.controls[i].type == WDLG_STATIC)
            continue;
        if (prev)
            setTabOrder(prev, w);
        prev = w;
    }
    // The edits, lists, marks and static texts are still empty here and get their first contents
    // from the kernel's views.
    apply_views();
}

void ProgDialog::apply_views()
{
    const wdlg_state &st = host_wdlg_state();
    // The views may be fewer than the controls; those without one are left as they are.
    for (int i = 0; i < st.count && i < static_cast<int>(st.views.size()); ++i) {
        QWidget *w = control(i);
        if (!w)
            continue;
        const wdlg_control &c = st.controls[i];
        const wdlg_view &v = st.views[i];
        // This silences the control itself but not the widgets inside it, so the combos below
        // block their edit and list separately.
        const QSignalBlocker block(w);
        switch (c.type) {
        case WDLG_STATIC:
            if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(qs(v.text));
            break;
        case WDLG_CHECK:
        case WDLG_RADBEGIN:
        case WDLG_RADIO:
        case WDLG_RADEND:
            static_cast<QAbstractButton *>(w)->setChecked(v.checked != 0);
            break;
        case WDLG_EDIT:
        case WDLG_PASSWORD: {
            auto *e = static_cast<QLineEdit *>(w);
            // setText moves the cursor to the end and drops the undo history, so an unchanged text
            // is left alone, or a refresh would disturb the user's typing.
            if (e->text() != qs(v.text))
                e->setText(qs(v.text));
            break;
        }
        default:
            // SimpleCombo has no Q_OBJECT macro, so qobject_cast cannot find it and dynamic_cast
            // is needed.
            if (auto *s = dynamic_cast<SimpleCombo *>(w)) {
                const QSignalBlocker b1(s->edit), b2(s->list);
                s->list->clear();
                for (const std::string &item : v.items)
                    s->list->addItem(qs(item));
                s->edit->setText(qs(v.text));
            } else if (auto *cb = qobject_cast<QComboBox *>(w)) {
                const QSignalBlocker b(cb->lineEdit());
                QStringList items;
                for (const std::string &item : v.items)
                    items << qs(item);
                // The list is refilled only when its count or one of its texts differs, so a
                // refresh without new items keeps the combo's rows and current row.
                bool same = cb->count() == items.size();
                for (int k = 0; same && k < items.size(); ++k)
                    same = cb->itemText(k) == items[k];
                if (!same) {
                    cb->clear();
                    cb->addItems(items);
                }
                // The text must come last, because clearing an editable combo and adding items to
                // it change its edit text.
                cb->setEditText(qs(v.text));
            }
            break;
        }
    }
}

// The press goes through the button's own click signal, so the kernel hears of it just as with the
// mouse. An index that names no push button does nothing.
void ProgDialog::click_role(int index)
{
    if (auto *b = qobject_cast<QPushButton *>(control(index)))
        b->click();
}

void ProgDialog::keyPressEvent(QKeyEvent *e)
{
    const wdlg_state &st = host_wdlg_state();
    switch (e->key()) {
    case Qt::Key_Escape:
        // The key is accepted even when there is no escape button, so it does not reach QDialog,
        // which would take it as a request to reject.
        if (st.escape_defined)
            click_role(st.escape_index);
        e->accept();
        return;
    case Qt::Key_F1:
        if (st.help_defined)
            click_role(st.help_index);
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A focused push button presses itself; elsewhere the default
        // button, or the next control when there is none.
        if (auto *b = qobject_cast<QPushButton *>(focusWidget())) {
            b->click();
        } else if (st.default_defined) {
            click_role(st.default_index);
        } else {
            // This is how Return steps through the fields of a dialog without a default button;
            // the text of an edit it reaches is selected, so typing replaces it.
            focusNextChild();
            if (auto *le = qobject_cast<QLineEdit *>(focusWidget()))
                le->selectAll();
        }
        e->accept();
        return;
    }
    default:
        QDialog::keyPressEvent(e);
    }
}

void ProgDialog::reject()
{
    // Escape is the escape button's (keyPressEvent); only the close box
    // closes the dialog.
    if (closing_)
        QDialog::reject();
}

void ProgDialog::closeEvent(QCloseEvent *e)
{
    closing_ = true;
    e->accept();
    // done sends finished, which ends the loop in run_loop. The close box and host_close both come
    // this way.
    QDialog::done(QDialog::Rejected);
}

void ProgDialog::moveEvent(QMoveEvent *e)
{
    QDialog::moveEvent(e);
    QWidget *p = parentWidget();
    // The position is given relative to the parent, the same coordinates that host_show turns into
    // a screen position; without a parent they are screen coordinates.
    const QPoint at = p ? p->mapFromGlobal(frameGeometry().topLeft()) : frameGeometry().topLeft();
    host_wdlg_on_move(at.x(), at.y());
}

void ProgDialog::run_loop()
{
    QEventLoop loop;
    // QDialog::exec would make the dialog modal, so it is shown normally and waited for in a loop
    // of its own. The connection is made before show, so that no end is missed.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    // The first control that takes the focus.
    for (QWidget *w : controls_)
        if (w && w->focusPolicy() != Qt::NoFocus) {
            // build() gave the statics no focus policy, so they are passed over here, as are empty
            // slots.
            w->setFocus();
            break;
        }
    // A dialog closed while it was being shown has already sent finished. A quit before exec has
    // no effect, so the loop would then wait for a signal that does not come again.
    if (isVisible())
        loop.exec();
}

ProgDialog *prog_dialog_current() { return current_dialog.data(); }

namespace {

void host_base_units(int *width, int *height)
{
    const QFontMetrics fm(dialog_font());
    *width = fm.averageCharWidth();
    *height = fm.height();
}

void host_parent_size(int *width, int *height)
{
    // Zero by zero tells the kernel that there is no main window.
    QWidget *p = gui_main_frame();
    *width = p ? p->width() : 0;
    *height = p ? p->height() : 0;
}

void host_show(const char *title, int x, int y, int width, int height)
{
    QWidget *parent = gui_main_frame();
    // Without a screen to show it on, nobody can answer the dialog.
    if (!parent && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    ProgDialog dlg(parent, QString::fromUtf8(title));
    // Set before build, so that a refresh or close request finds the dialog as soon as it exists.
    // The function returns only after the dialog has ended.
    current_dialog = &dlg;
    dlg.build();
    // The controls have fixed places and no layout manages them, so the dialog's size does not
    // move them.
    dlg.resize(width, height);
    const QPoint at = parent ? parent->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    dlg.move(at);
    // Qt may hold back the move event of a hidden window until it is shown, so the kernel is told
    // the starting position directly.
    host_wdlg_on_move(x, y);
    QWidget *cmd = gui_command_edit();
    // The command edit is shown again afterwards only if it was visible before.
    const bool cmd_shown = cmd && cmd->isVisible();
    if (cmd_shown)
        cmd->hide();
    dlg.run_loop();
    if (cmd_shown && cmd)
        cmd->show();
    current_dialog = nullptr;
    if (parent)
        parent->activateWindow();
}

void host_refresh()
{
    if (ProgDialog *d = current_dialog.data())
        d->apply_views();
}

void host_close()
{
    // close() runs closeEvent at once, but the object lives until host_show returns, so a button
    // handler that led here can still finish.
    if (ProgDialog *d = current_dialog.data())
        d->close();
}

// The folder where the last fopen or fsave box ended, apart from the other
// file dialogs' folder.
std::string box_folder;

bool host_file_box(int save, const char *title, const std::vector<win_file_filter> &filters, const char *ext,
                   const char *initial, std::string *path)
{
    file_dialog_request req;
    req.owner = gui_main_frame();
    req.save = save != 0;
    req.title = title;
    for (const win_file_filter &f : filters) {
        std::string patterns = f.second;
        for (char &ch : patterns)
            if (ch == ';')
                ch = ' ';
        const std::string shown = "(" + patterns + ")";
        // A filter named "Text" with "*.txt;*.md" becomes "Text (*.txt *.md)", the form Qt's file
        // dialogs read; a name that already holds that bracket is passed on as it is.
        req.filters.push_back(f.first.find(shown) != std::string::npos ? f.first : f.first + " " + shown);
    }
    req.default_ext = ext;
    req.initial_name = initial;
    req.must_exist = !save;
    req.confirm_overwrite = false;
    // The box starts where it last ended; the other dialogs' folder stays.
    const std::string others = dialog_folder;
    if (!box_folder.empty())
        dialog_folder = box_folder;
    file_dialog_answer ans;
    file_dialog_show(req, &ans);
    // The folder is remembered whenever the answer has one, also when the box was cancelled.
    if (!ans.folder.empty())
        box_folder = ans.folder;
    // dialog_folder is shared with the other dialogs and only borrowed here, so it must be put
    // back before any return.
    dialog_folder = others;
    // A path longer than the limit is treated like a cancelled box, and *path is left alone; the
    // length is counted in bytes.
    if (!ans.accepted || ans.path.size() > WIN_FILE_NAME_MAX)
        return false;
    *path = ans.path;
    return true;
}

}  // namespace

// This must run before the kernel opens a dialog or file box, as the hooks are its way to the
// functions above. A second call stores the same functions again.
void prog_dialog_install()
{
    wdlg_host_hooks &hooks = host_wdlg_hooks();
    hooks.base_units = host_base_units;
    hooks.parent_size = host_parent_size;
    hooks.show = host_show;
    hooks.refresh = host_refresh;
    hooks.close = host_close;
    host_file_box_hooks().choose = host_file_box;
}
