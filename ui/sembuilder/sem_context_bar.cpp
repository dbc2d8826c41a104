// The Context Bar's dispatch by the selection's toolbar kind, the rules
// every control of the bar is built by, the controls several bars share
// (Properties, the four constraint boxes, the error rotation), the shared
// readers of the model's settings and style arrays, and the group list.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "include/korva/host/sem.h"
#include "include/korva/host/sem_host.h"

#include "ui/sembuilder/sem_context_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

#include "ui/sembuilder/sem_document.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/sembuilder/sem_menu_cmds.h"
#include "ui/sembuilder/sem_view.h"

SemBarControl::SemBarControl(int id, QWidget *parent) : QWidget(parent), id_(id)
{
    setProperty("commandId", id);
    setObjectName(QStringLiteral("sem_bar_%1").arg(id));
}

QString SemBarControl::text() const
{
    if (edit) return edit->text();
    if (combo) return combo->currentText();
    return QString();
}

void SemBarControl::setText(const QString &text)
{
    if (edit) {
        edit->setText(text);
        edit->setModified(false);
    } else if (combo) {
        sem_bar::ShowInBox(combo, text);
    }
}

namespace sem_bar {

namespace {

// Icon pictures of the bar, drawn once and shared by every rebuild.
enum icon_id { ICON_ROTATE_LEFT = 324, ICON_ROTATE_RIGHT = 325, ICON_CNS_CONS = 328, ICON_CNS = 329,
               ICON_CNS_MEAN = 330, ICON_CNS_VAR = 331 };

// (Kept as images: they may outlive the application object.)
QPixmap icon_picture(int icon, QSize size)
{
    static QHash<quint64, QImage> made;
    const quint64 key = (quint64(icon) << 32) | (quint64(size.width()) << 16) | quint64(size.height());
    if (auto it = made.constFind(key); it != made.constEnd()) return QPixmap::fromImage(*it);
    QImage pm(size, QImage::Format_ARGB32_Premultiplied);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    if (icon == ICON_ROTATE_LEFT || icon == ICON_ROTATE_RIGHT) {
        // Three quarters of a circle from the top, turning left (counter-
        // clockwise) or right, with the arrow head at its end pointing on.
        QPen pen(QColor(40, 80, 160), std::max<qreal>(1.5, w / 10));
        p.setPen(pen);
        const QRectF r(w * 0.18, h * 0.22, w * 0.64, h * 0.64);
        const bool left = icon == ICON_ROTATE_LEFT;
        p.drawArc(r, 90 * 16, left ? 270 * 16 : -270 * 16);
        QPainterPath head;
        const qreal x = left ? r.right() : r.left(), y = r.center().y();
        head.moveTo(x, y - h * 0.22);
        head.lineTo(x - w * 0.16, y + h * 0.02);
        head.lineTo(x + w * 0.16, y + h * 0.02);
        head.closeSubpath();
        p.fillPath(head, pen.color());
    } else {
        // A small boxed symbol of the parameter the box constrains.
        const char *glyph = icon == ICON_CNS_CONS ? "\xce\xb1" : icon == ICON_CNS ? "\xce\xb2"
                            : icon == ICON_CNS_MEAN ? "\xce\xbc" : "\xcf\x83\xc2\xb2";
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(250, 250, 235));
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2, 2);
        QFont f = p.font();
        f.setPixelSize(std::max(8, int(h * 0.75)));
        p.setFont(f);
        p.setPen(QColor(20, 20, 20));
        p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, QString::fromUtf8(glyph));
    }
    p.end();
    made.insert(key, pm);
    return QPixmap::fromImage(pm);
}

// The screen's horizontal scale factor (never below 1).
double scale_of(const QWidget *w) { return std::max(1.0, (w ? w->logicalDpiX() : 96) / 96.0); }

QString ui_text(const char *key) { return SemBuilderFrame::Text("ui_core", key); }

void set_tip(SemBarControl *c, QWidget *inner, const char *tip_key, const QString &fixed = QString())
{
    const QString tip = tip_key ? ui_text(tip_key) : fixed;
    if (tip.isEmpty()) return;
    for (QWidget *w : {static_cast<QWidget *>(c), inner}) {
        if (!w) continue;
        w->setToolTip(tip);
        w->setStatusTip(tip);
    }
}

// Runs the control's command once its edit or pick is over: a pick from
// an editable box and Enter in its field both end up here in one event.
void commit_later(SemBarControl *c)
{
    if (c->property("semPending").toBool()) return;
    c->setProperty("semPending", true);
    QTimer::singleShot(0, c, [c] {
        c->setProperty("semPending", false);
        if (SemBuilderFrame *f = sem_frame_of(c)) Command(f, c->id());
    });
}

SemBarControl *append(QToolBar *bar, int id)
{
    auto *c = new SemBarControl(id, bar);
    auto *row = new QHBoxLayout(c);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    bar->addWidget(c);
    return c;
}

}  // namespace

SemBarControl *AddLabel(QToolBar *bar, const char *caption_key)
{
    SemBarControl *c = append(bar, 0);
    c->setObjectName(QStringLiteral("sem_bar_label"));
    c->caption = new QLabel(caption_key ? QStringLiteral("  ") + ui_text(caption_key) : QString(), c);
    c->layout()->addWidget(c->caption);
    return c;
}

SemBarControl *AddButton(QToolBar *bar, int id, const char *caption_key, const char *tip_key, const char *caption)
{
    SemBarControl *c = append(bar, id);
    c->button = new QToolButton(c);
    c->button->setAutoRaise(true);
    c->button->setText(caption ? QString::fromUtf8(caption) : QStringLiteral("  ") + ui_text(caption_key));
    c->button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    c->layout()->addWidget(c->button);
    set_tip(c, c->button, tip_key);
    QObject::connect(c->button, &QToolButton::clicked, c, [c] {
        if (SemBuilderFrame *f = sem_frame_of(c)) Command(f, c->id());
    });
    return c;
}

SemBarControl *AddIconButton(QToolBar *bar, int id, int icon, const char *tip_key)
{
    SemBarControl *c = append(bar, id);
    c->button = new QToolButton(c);
    c->button->setAutoRaise(true);
    c->button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QSize size = QSize(16, 16) * scale_of(bar);
    c->button->setIcon(QIcon(icon_picture(icon, size)));
    c->button->setIconSize(size);
    c->layout()->addWidget(c->button);
    set_tip(c, c->button, tip_key);
    QObject::connect(c->button, &QToolButton::clicked, c, [c] {
        if (SemBuilderFrame *f = sem_frame_of(c)) Command(f, c->id());
    });
    return c;
}

namespace {

// The caption to the left of an edit or combo box and the control's
// width: the caption's extent (its two blanks included) plus the allowance
// scaled by the screen.
void caption_and_width(SemBarControl *c, QToolBar *bar, const char *caption_key, int allowance)
{
    const QString text = QStringLiteral("  ") + ui_text(caption_key);
    c->caption = new QLabel(text, c);
    // The caption keeps its own width; the box takes the rest.
    c->caption->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    static_cast<QHBoxLayout *>(c->layout())->insertWidget(0, c->caption);
    const int extent = bar->fontMetrics().horizontalAdvance(text);
    c->setFixedWidth(extent + static_cast<int>(allowance * scale_of(bar)));
}

}  // namespace

SemBarControl *AddEdit(QToolBar *bar, int id, const char *caption_key, const char *tip_key, int allowance,
                       const char *member)
{
    SemBarControl *c = append(bar, id);
    c->edit = new QLineEdit(c);
    c->layout()->addWidget(c->edit);
    caption_and_width(c, bar, caption_key, allowance);
    set_tip(c, c->edit, tip_key);
    QObject::connect(c->edit, &QLineEdit::returnPressed, c, [c] { commit_later(c); });
    std::string v;
    if (member && SettingText(member, &v)) c->setText(QString::fromUtf8(v.c_str()));
    return c;
}

SemBarControl *AddCombo(QToolBar *bar, int id, const char *caption_key, const char *tip_key, int allowance,
                        const QString &fixed_tip)
{
    SemBarControl *c = append(bar, id);
    c->combo = new QComboBox(c);
    c->combo->setEditable(true);
    c->combo->setInsertPolicy(QComboBox::NoInsert);
    c->combo->setCompleter(nullptr);
    c->layout()->addWidget(c->combo);
    caption_and_width(c, bar, caption_key, allowance);
    set_tip(c, c->combo, tip_key, fixed_tip);
    QObject::connect(c->combo, qOverload<int>(&QComboBox::activated), c, [c](int) { commit_later(c); });
    QObject::connect(c->combo->lineEdit(), &QLineEdit::returnPressed, c, [c] { commit_later(c); });
    return c;
}

namespace {

// A constraint box: the icon alone before a field 120 pixels wide, the
// member's text in it.
void add_constraint(QToolBar *bar, int id, const char *tip_key, int icon, const char *member)
{
    SemBarControl *c = append(bar, id);
    c->edit = new QLineEdit(c);
    set_tip(c, c->edit, tip_key);
    c->setFixedWidth(120);
    c->icon = new QLabel(c);
    const QSize size = QSize(24, 16) * scale_of(bar);
    c->icon->setPixmap(icon_picture(icon, size));
    c->icon->setFixedSize(size);
    c->layout()->addWidget(c->icon);
    c->layout()->addWidget(c->edit);
    QObject::connect(c->edit, &QLineEdit::returnPressed, c, [c] { commit_later(c); });
    std::string v;
    if (SettingText(member, &v)) c->setText(QString::fromUtf8(v.c_str()));
}

}  // namespace

void AddPropertiesButton(QToolBar *bar)
{
    AddButton(bar, SEM_BAR_PROPERTIES, "SEM_CST_BTN_PROPERTIES", "SEM_CST_BTN_PROPERTIES_TIP");
}

void AddInterceptConstraint(QToolBar *bar)
{
    add_constraint(bar, SEM_BAR_CNS_CONS, "SEM_CST_ENTRY_CONSTRAIN_INTERCEPT_TIP", ICON_CNS_CONS,
                   ".__SEMG.dbsettings.cns_cons");
}

void AddParameterConstraint(QToolBar *bar)
{
    add_constraint(bar, SEM_BAR_CNS, "SEM_CST_ENTRY_CONSTRAIN_PARAMETER_TIP", ICON_CNS, ".__SEMG.dbsettings.cns");
}

void AddMeanConstraint(QToolBar *bar)
{
    add_constraint(bar, SEM_BAR_CNS_MEAN, "SEM_CST_ENTRY_CONSTRAIN_MEAN_TIP", ICON_CNS_MEAN,
                   ".__SEMG.dbsettings.cns_mean");
}

void AddVarianceConstraint(QToolBar *bar)
{
    add_constraint(bar, SEM_BAR_CNS_VAR, "SEM_CST_ENTRY_CONSTRAIN_VARIANCE_TIP", ICON_CNS_VAR,
                   ".__SEMG.dbsettings.cns_var");
}

void AddErrorRotation(QToolBar *bar)
{
    AddLabel(bar, "SEM_CST_LBL_ERROR");
    AddIconButton(bar, SEM_BAR_ROTATE_LEFT, ICON_ROTATE_LEFT, "SEM_CST_BTN_ROTATE_LEFT_TIP");
    AddIconButton(bar, SEM_BAR_ROTATE_RIGHT, ICON_ROTATE_RIGHT, "SEM_CST_BTN_ROTATE_RIGHT_TIP");
}

void AddConstraintsByExogeneity(QToolBar *bar)
{
    if (host_sem_isexog()) {
        AddMeanConstraint(bar);
        AddVarianceConstraint(bar);
    } else if (host_sem_isexog_zero()) {
        AddInterceptConstraint(bar);
    }
}

void RemoveAll(QToolBar *bar)
{
    // The controls go once the event that rebuilt the bar is over: the
    // rebuild may run inside one of their own commands.
    for (QAction *a : bar->actions()) {
        if (auto *wa = qobject_cast<QWidgetAction *>(a))
            if (QWidget *w = wa->defaultWidget()) w->blockSignals(true);
        bar->removeAction(a);
        a->deleteLater();
    }
}

QToolBar *ContextBar(SemBuilderFrame *frame) { return frame ? frame->contextBar() : nullptr; }

void ClearContextBar(SemBuilderFrame *frame)
{
    QToolBar *bar = ContextBar(frame);
    if (!bar) return;
    RemoveAll(bar);
    AddLabel(bar, nullptr);
}

void UpdateContextBar(SemBuilderFrame *frame, gr_device *dev)
{
    QToolBar *bar = ContextBar(frame);
    if (!bar || !dev) return;
    switch (host_sem_state(dev).toolbar_kind) {
    case 0: ClearContextBar(frame); break;
    case 1: BuildLatentBar(frame, dev); break;
    case 2: BuildObservedBar(frame, dev); break;
    case 3: BuildResponseBar(frame, dev); break;
    case 4: BuildMultilevelLatentBar(frame, dev); break;
    case 5:
    case 8: BuildLatentConstraintBar(frame, dev); break;
    case 6:
        // Several observed variables: the estimation mode is not asked.
        RemoveAll(bar);
        AddConstraintsByExogeneity(bar);
        AddPropertiesButton(bar);
        break;
    case 7:
        RemoveAll(bar);
        AddFamilyLinkBox(bar);
        if (!host_sem_isexog()) AddInterceptConstraint(bar);
        AddPropertiesButton(bar);
        break;
    case 9:
        RemoveAll(bar);
        AddParameterConstraint(bar);
        AddPropertiesButton(bar);
        break;
    case 10: BuildCovarianceBar(frame, dev); break;
    case 11: BuildErrorBar(frame, dev); break;
    case 12: BuildTextBar(frame, dev); break;
    case 13: BuildAreaBar(frame, dev); break;
    case 14:
        RemoveAll(bar);
        AddPropertiesButton(bar);
        break;
    default: break;
    }
}

void UpdateGroupsBar(SemBuilderFrame *frame, gr_device *dev)
{
    QComboBox *box = frame ? frame->groupBox() : nullptr;
    if (!box || !dev) return;
    // The model's group index may have come or gone: the box is greyed or
    // not at once, not only when the window next repaints.
    sem_group_box_update(frame);
    std::vector<std::string> groups;
    if (host_sem_setting_texts("__SEMG.dbsettings.groups", &groups, nullptr) < 0) return;
    // The program refills the list: no pick of the user's is reported.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const std::string &g : groups) box->addItem(QString::fromUtf8(g.c_str()));
    const int g = host_sem_state(dev).group;
    box->setCurrentIndex(g >= 0 && g < box->count() ? g : -1);
}

SemBarControl *Control(QToolBar *bar, int id)
{
    if (!bar) return nullptr;
    for (QAction *a : bar->actions())
        if (auto *wa = qobject_cast<QWidgetAction *>(a))
            if (auto *c = qobject_cast<SemBarControl *>(wa->defaultWidget()); c && c->id() == id) return c;
    return nullptr;
}

bool SettingText(const char *path, std::string *out)
{
    const char *s = host_sem_setting(path);
    if (!s) return false;
    *out = s;
    return true;
}

namespace {

// The elements of a style array as texts (an element that is no string
// gives ""); false when the path is no array.
bool array_texts(const char *path, std::vector<std::string> *out, std::vector<bool> *is_string = nullptr)
{
    return host_sem_setting_texts(path, out, is_string) > 0;
}

}  // namespace

bool FillFromStyleArray(QComboBox *box, const char *path)
{
    std::vector<std::string> texts;
    if (!array_texts(path, &texts)) {
        // A path that resolves to an item that is no array still counts
        // as there: its list stays empty.
        return host_sem_setting_texts(path, nullptr, nullptr) >= 0;
    }
    const QString kept = box->currentText();
    for (const std::string &t : texts) box->addItem(QString::fromUtf8(t.c_str()));
    // The field keeps its text.
    ShowInBox(box, kept);
    return true;
}

void ShowInBox(QComboBox *box, const QString &text)
{
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(i);
    box->setEditText(text);
    // A text longer than the field shows from its start.
    if (box->lineEdit()) box->lineEdit()->setCursorPosition(0);
}

std::string CutUtf8(const std::string &text, size_t n)
{
    if (text.size() <= n) return text;
    size_t end = n;
    // Back off continuation bytes so that no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

bool ShowValueByLabel(QComboBox *box, const char *member, const char *values, const char *labels)
{
    std::string value;
    if (!SettingText(member, &value)) {
        ShowInBox(box, QString());
        return false;
    }
    std::string shown = CutUtf8(value, 199);
    std::vector<std::string> vals, labs;
    std::vector<bool> val_is_string, lab_is_string;
    if (array_texts(values, &vals, &val_is_string)) {
        array_texts(labels, &labs, &lab_is_string);
        for (size_t i = 0; i < vals.size(); ++i)
            if (val_is_string[i] && vals[i] == shown) {
                if (i < labs.size() && lab_is_string[i]) shown = CutUtf8(labs[i], 199);
                break;
            }
    }
    ShowInBox(box, QString::fromUtf8(shown.c_str()));
    return true;
}

bool ValueOfLabel(const std::string &text, const char *labels, const char *values, size_t limit,
                  std::string *value, bool *found_arrays)
{
    std::vector<std::string> labs, vals;
    std::vector<bool> labs_str, vals_str;
    const bool both = array_texts(labels, &labs, &labs_str) && array_texts(values, &vals, &vals_str);
    if (found_arrays) *found_arrays = both;
    if (!both) return false;
    for (size_t i = 0; i < labs.size(); ++i) {
        if (!labs_str[i] || labs[i] != text) continue;
        if (i >= vals.size() || !vals_str[i]) return false;
        *value = CutUtf8(vals[i], limit);
        return true;
    }
    return false;
}

}  // namespace sem_bar

void sem_context_bar_install()
{
    host_sem_hooks().update_context_bar = [](gr_device *dev) {
        sem_bar::UpdateContextBar(sem_frame_of(gui_sem_view_by_handle(dev)), dev);
    };
    host_sem_hooks().update_groups_bar = [](gr_device *dev) {
        sem_bar::UpdateGroupsBar(sem_frame_of(gui_sem_view_by_handle(dev)), dev);
    };
    host_sem_hooks().update_commands = [](gr_device *dev) {
        if (SemBuilderFrame *f = sem_frame_of(gui_sem_view_by_handle(dev))) f->UpdateCommands();
    };
    sem_context_bar_clear_hook = sem_bar::ClearContextBar;
}
