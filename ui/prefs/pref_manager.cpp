// The base of the preference managers: the profile's layout, the named
// sets, and placements, fonts, column states and docking layouts.
#include "ui/prefs/pref_manager.h"

#include <QByteArray>
#include <QCheckBox>
#include <QFont>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "include/korva/host/prefs.h"
#include "platform/settings_store.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_text_conv.h"

namespace {

constexpr const char *STATE_VALUE = "State";   // the value that holds a layout

// An absent value and an empty one both come back as an empty string; found tells them apart, and
// is true only when settings_get returned 0.
std::string read(const std::string &section, const char *name, bool *found)
{
    std::string v;
    *found = settings_get(section.c_str(), name, v) == 0;
    return v;
}

bool write(const std::string &section, const char *name, const std::string &value)
{
    return settings_set(section.c_str(), name, value.c_str()) == 0;
}

// The default also covers a value that exists but that gui_int_from_text does not accept as a
// number.
int read_int(const std::string &section, const char *name, int dflt)
{
    bool found = false;
    const std::string v = read(section, name, &found);
    int n = 0;
    return found && gui_int_from_text(v.c_str(), &n) ? n : dflt;
}

// A block is kept as hexadecimal text; text that is not is no block.
bool read_binary(const std::string &section, const char *name, QByteArray *out)
{
    bool found = false;
    const std::string v = read(section, name, &found);
    // Two digits make a byte, so an odd length cannot be a whole block: "0aff" gives the bytes 0A
    // FF, "abc" is turned down. An empty value passes and gives true with an empty block.
    if (!found || v.size() % 2 != 0)
        return false;
    // QByteArray::fromHex skips characters that are not hexadecimal digits instead of failing, so
    // without this test a damaged value would come out as a shorter block and be taken for a good
    // one.
    for (char c : v)
        if (!std::isxdigit((unsigned char)c))
            return false;
    *out = QByteArray::fromHex(QByteArray(v.data(), (qsizetype)v.size()));
    return true;
}

bool write_binary(const std::string &section, const char *name, const QByteArray &value)
{
    return write(section, name, value.toHex().toStdString());
}

// The lowest byte goes first on every machine. Going through uint32_t keeps the shifts defined for
// negative values: 800 (0x320) becomes 20 03 00 00, and -1 becomes FF FF FF FF.
void put32(QByteArray &b, int32_t v)
{
    const uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; ++i)
        b.append((char)((u >> (8 * i)) & 0xFF));
}

// The caller must make sure that four bytes exist from at onwards. The cast to uint8_t stops a
// byte of 0x80 or more from being sign-extended over the bytes above it.
int32_t get32(const QByteArray &b, int at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= (uint32_t)(uint8_t)b[at + i] << (8 * i);
    return (int32_t)u;
}

// The name may already carry the set: "N\__S" gives "DockingPaneLayouts\N\__S", so sets lie below
// the layouts section, not above it.
std::string layouts_key(const std::string &layout) { return std::string(CPrefManager::LAYOUTS_SECTION) + "\\" + layout; }

}  // namespace

QByteArray gui_placement_bytes(const gui_placement &p)
{
    QByteArray b;
    // This order is the stored format and must stay the same as in the fields table of
    // gui_placement_from_bytes; a change on one side alone would misread the placements already in
    // profiles.
    for (int32_t v : {p.length, p.flags, p.show_cmd, p.min_x, p.min_y, p.max_x, p.max_y, p.normal.left, p.normal.top,
                      p.normal.right, p.normal.bottom})
        put32(b, v);
    return b;
}

int gui_placement_from_bytes(const QByteArray &bytes, gui_placement *p)
{
    // The length is tested before anything is written, so on failure *p keeps what it held.
    if (bytes.size() != GUI_PLACEMENT_BYTES)
        return 1;
    int32_t *fields[] = {&p->length, &p->flags, &p->show_cmd, &p->min_x, &p->min_y, &p->max_x,
                         &p->max_y, &p->normal.left, &p->normal.top, &p->normal.right, &p->normal.bottom};
    // Field i starts at byte 4 * i: normal.left is field 7 and is read from bytes 28 to 31.
    for (int i = 0; i < 11; ++i)
        *fields[i] = get32(bytes, 4 * i);
    return 0;
}

// A null window gives the default placement, whose rectangle is empty and which
// gui_placement_usable therefore turns down.
gui_placement gui_placement_of(const QWidget *w)
{
    gui_placement p;
    if (!w)
        return p;
    // While a window is maximized or minimized its geometry() is not the size it returns to, so
    // the normal geometry is asked for; that can be empty, and then the current one has to do.
    QRect r = (w->isMaximized() || w->isMinimized()) ? w->normalGeometry() : w->geometry();
    if (!r.isValid())
        r = w->geometry();
    // The edges are added up because QRect::right() lies one pixel inside: x 100 with width 300
    // must give right 400, so that gui_rect::width() gives 300 again.
    p.normal = {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    p.show_cmd = w->isMinimized() ? GUI_SHOW_MINIMIZED : w->isMaximized() ? GUI_SHOW_MAXIMIZED : GUI_SHOW_NORMAL;
    return p;
}

// A side of exactly 32 passes. Edges in the wrong order fail too, as left 500 and right 400 give a
// width of -100.
bool gui_placement_usable(const gui_placement &p)
{
    return p.normal.width() >= GUI_PLACEMENT_MIN_SIDE && p.normal.height() >= GUI_PLACEMENT_MIN_SIDE;
}

void gui_placement_apply(QWidget *w, const gui_placement &p)
{
    if (!w)
        return;
    // The window goes wholly onto the screen, its frame included, whatever
    // the placement held; without a usable rectangle it keeps its own size
    // (fitted) and the window manager places it.
    if (gui_placement_usable(p)) {
        gui_rect r = p.normal;
        gui_fit_window_rect(w, &r);
        w->setGeometry(r.left, r.top, r.width(), r.height());
    } else {
        // The present position only serves the fitting; just the fitted size is used, and the
        // moved corner is dropped.
        gui_rect r{w->x(), w->y(), w->x() + w->width(), w->y() + w->height()};
        gui_fit_window_rect(w, &r);
        w->resize(r.width(), r.height());
    }
    // Other state bits, such as full screen, are kept. Show states not named below,
    // GUI_SHOW_RESTORE among them, leave the window normal.
    Qt::WindowStates s = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (p.show_cmd == GUI_SHOW_MAXIMIZED)
        s |= Qt::WindowMaximized;
    else if (p.show_cmd == GUI_SHOW_MINIMIZED || p.show_cmd == GUI_SHOW_MINNOACTIVE)
        s |= Qt::WindowMinimized;
    w->setWindowState(s);
}

// The second and third members are built from section_, so it must stay declared before them. A
// section "Main" gives "__Main" and "Main\CommandBars"; a null section counts as an empty one.
CPrefManager::CPrefManager(const char *section)
    : section_(section ? section : ""), layout_name_("__" + section_), command_bars_(section_ + "\\CommandBars")
{
}

std::string CPrefManager::QualifySection(const std::string &section) const
{
    // The active set is asked for at each call and not kept, so a change of set takes effect with
    // the next read or write.
    const std::string &set = host_pref_active_set();
    return set.empty() ? section : set + "\\" + section;
}

int CPrefManager::GetInt(const char *name, int dflt) { return read_int(QualifySection(section_), name, dflt); }
bool CPrefManager::WriteInt(const char *name, int value)
{
    return write(QualifySection(section_), name, std::to_string(value));
}
std::string CPrefManager::GetString(const char *name, const char *dflt)
{
    bool found = false;
    std::string v = read(QualifySection(section_), name, &found);
    // An existing empty value is returned as it is; the default, with null read as empty, stands
    // only for an absent one.
    return found ? v : std::string(dflt ? dflt : "");
}
bool CPrefManager::WriteString(const char *name, const char *value)
{
    return write(QualifySection(section_), name, value ? value : "");
}
bool CPrefManager::GetBinary(const char *name, QByteArray *out)
{
    return read_binary(QualifySection(section_), name, out);
}
bool CPrefManager::WriteBinary(const char *name, const QByteArray &value)
{
    return write_binary(QualifySection(section_), name, value);
}

int CPrefManager::GetIntRaw(const char *name, int dflt) { return read_int(section_, name, dflt); }
bool CPrefManager::WriteIntRaw(const char *name, int value) { return write(section_, name, std::to_string(value)); }
std::string CPrefManager::GetStringRaw(const char *name, const char *dflt)
{
    bool found = false;
    std::string v = read(section_, name, &found);
    return found ? v : std::string(dflt ? dflt : "");
}
bool CPrefManager::WriteStringRaw(const char *name, const char *value) { return write(section_, name, value ? value : ""); }
bool CPrefManager::GetBinaryRaw(const char *name, QByteArray *out) { return read_binary(section_, name, out); }
bool CPrefManager::WriteBinaryRaw(const char *name, const QByteArray &value)
{
    return write_binary(section_, name, value);
}

void CPrefManager::LoadPlacement(const char *name, const gui_placement &dflt, gui_placement *out)
{
    *out = dflt;
    QByteArray bytes;
    gui_placement stored;
    // A stored rectangle too small to hold a window (an empty one written
    // for a window that was never open, or a damaged value) gives way to
    // the default.
    if (GetBinary(name, &bytes) && gui_placement_from_bytes(bytes, &stored) == 0 && gui_placement_usable(stored))
        *out = stored;
    // The fitting is applied to the default as well as to the stored placement, since neither need
    // lie on a monitor that is there now.
    gui_fit_placement_to_monitor(out);
    if (out != &placement)
        placement = *out;
}

void CPrefManager::SavePlacement(const char *name, const gui_placement &p)
{
    // The fallback below fills a copy, as p is the caller's and may be the member placement
    // itself.
    gui_placement kept = p;
    if (!gui_placement_usable(kept)) {
        // No window of this kind has been open in this run (a preference
        // set saved before it): keep what it would have opened with, the
        // placement stored in the window's own section, else its default.
        SetDefaults(&kept);
        QByteArray bytes;
        gui_placement stored;
        if (GetBinaryRaw(name, &bytes) && gui_placement_from_bytes(bytes, &stored) == 0 &&
            gui_placement_usable(stored))
            kept = stored;
    }
    // The member takes the result in either case, but the profile only a usable one, so an empty
    // rectangle does not overwrite a good stored value.
    placement = kept;
    if (gui_placement_usable(kept))
        WriteBinary(name, gui_placement_bytes(kept));
}

void CPrefManager::SaveGeometry(const char *name, const QWidget *w)
{
    if (w)
        WriteBinary(name, w->saveGeometry());
}

bool CPrefManager::RestoreGeometry(const char *name, QWidget *w)
{
    QByteArray bytes;
    // A null window ends the test before the profile is read.
    return w && GetBinary(name, &bytes) && w->restoreGeometry(bytes);
}

void CPrefManager::LoadFont(const char *name, QFont *out, const QFont *dflt)
{
    if (dflt)
        *out = *dflt;
    bool found = false;
    const std::string v = read(QualifySection(section_), name, &found);
    // The text is parsed into a separate font, so a value that fails leaves *out with the default
    // or, without one, with what the caller had in it.
    QFont f;
    if (found && !v.empty() && f.fromString(QString::fromStdString(v)))
        *out = f;
}

void CPrefManager::WriteFont(const char *name, const QFont &font)
{
    write(QualifySection(section_), name, font.toString().toStdString());
}

void CPrefManager::WriteSavedDefaults(const char *name, const QFont &font)
{
    // All managers share one section here, so the manager's own section goes in front of the name
    // without a separator: "Main" and "Font" give the value "MainFont". The active set plays no
    // part in it.
    const std::string value = section_ + (name ? name : "");
    write(SAVED_DEFAULTS, value.c_str(), font.toString().toStdString());
}

void CPrefManager::ReadSavedDefaults(const char *name, QFont *out, const QFont *dflt)
{
    if (dflt)
        *out = *dflt;
    const std::string value = section_ + (name ? name : "");
    bool found = false;
    const std::string v = read(SAVED_DEFAULTS, value.c_str(), &found);
    QFont f;
    if (found && !v.empty() && f.fromString(QString::fromStdString(v)))
        *out = f;
}

bool CPrefManager::LoadReportState(QHeaderView *h, const char *name)
{
    QByteArray bytes;
    if (!GetBinary(name, &bytes))
        return false;
    // With a null header the method still tells whether a value is stored.
    if (h)
        h->restoreState(bytes);   // a state that does not read leaves the columns as they are
    return true;
}

void CPrefManager::SaveReportState(const QHeaderView *h, const char *name)
{
    if (h)
        WriteBinary(name, h->saveState());
}

bool CPrefManager::LoadReportDefaultsBytes(const char *name, QByteArray *out)
{
    const std::string value = section_ + (name ? name : "");
    return read_binary(SAVED_DEFAULTS, value.c_str(), out);
}

void CPrefManager::SaveReportDefaultsBytes(const char *name, const QByteArray &bytes)
{
    // The value name is formed just as in WriteSavedDefaults, so within one manager a list and a
    // font must not use the same name, or one would replace the other.
    const std::string value = section_ + (name ? name : "");
    write_binary(SAVED_DEFAULTS, value.c_str(), bytes);
}

bool CPrefManager::LoadReportDefaults(QHeaderView *h, const char *name)
{
    QByteArray bytes;
    if (!LoadReportDefaultsBytes(name, &bytes))
        return false;
    if (h)
        h->restoreState(bytes);
    return true;
}

void CPrefManager::SaveReportDefaults(const QHeaderView *h, const char *name)
{
    if (h)
        SaveReportDefaultsBytes(name, h->saveState());
}

bool CPrefManager::LoadLayout(QMainWindow *w)
{
    QByteArray bytes;
    // The set is put before the layout name first and the layouts section before both; the other
    // order would look below "N\DockingPaneLayouts".
    if (!read_binary(layouts_key(QualifySection(layout_name_)), STATE_VALUE, &bytes))
        return false;
    // Unlike LoadReportState, this reports a state that did not restore as false.
    return w && w->restoreState(bytes);
}

void CPrefManager::SaveLayout(const QMainWindow *w)
{
    if (w)
        write_binary(layouts_key(QualifySection(layout_name_)), STATE_VALUE, w->saveState());
}

bool CPrefManager::LoadDefaultLayout(QMainWindow *w)
{
    QByteArray bytes;
    // All named sets share this one layout, as the name goes in without QualifySection.
    if (!read_binary(layouts_key(layout_name_ + "_dflt"), STATE_VALUE, &bytes))
        return false;
    return w && w->restoreState(bytes);
}

void CPrefManager::SaveDefaultLayout(const QMainWindow *w)
{
    if (w)
        write_binary(layouts_key(layout_name_ + "_dflt"), STATE_VALUE, w->saveState());
}

// With no set active this removes the plain section itself. The docking layouts lie under their
// own section and stay.
void CPrefManager::DeleteSection() { settings_delete(QualifySection(section_).c_str(), nullptr); }

void CPrefManager::CopySectionToSet()
{
    const std::string q = QualifySection(section_);
    // Equal names mean that no set is active, and the copy would go from the section onto itself.
    if (q == section_)
        return;
    settings_copy_tree(section_.c_str(), q.c_str());
}

void CPrefManager::CopyLayoutsToSet()
{
    const std::string q = QualifySection(layout_name_);
    if (q == layout_name_)
        return;
    settings_copy_tree(layouts_key(layout_name_).c_str(), layouts_key(q).c_str());
}

void CPrefManager::CopySetToCurrent()
{
    // QualifySection changes both names or neither, so testing the layout's name below is enough
    // for the two.
    const std::string ql = QualifySection(layout_name_), qs = QualifySection(section_);
    if (ql == layout_name_)
        return;
    // The layout first, then the section.
    settings_batch_begin();
    settings_copy_tree(layouts_key(ql).c_str(), layouts_key(layout_name_).c_str());
    settings_copy_tree(qs.c_str(), section_.c_str());
    // Begin and end must stay paired, so no return may come between them.
    settings_batch_end();
}

// Returns 6 for Yes, 7 for No and 2 when the box ended with neither button clicked.
int CPrefManager::AskYesNoVerify(QWidget *parent, const char *instruction, const char *content,
                                 const char *value_name, const char *title)
{
    if (GetIntRaw(value_name, 0) != 0)
        return 6;
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(title && *title ? title : "Korva"));
    box.setIcon(QMessageBox::Warning);
    if (instruction && *instruction)
        box.setText(QString::fromUtf8(instruction));
    if (content && *content)
        box.setInformativeText(QString::fromUtf8(content));
    // Qt picks an escape button by itself from a single button with the reject or no role. With
    // both buttons in the accept role it finds none, so Escape does not count as No.
    QPushButton *yes = box.addButton(QString::fromStdString(gui_msgbox_text("BTN_YES")), QMessageBox::AcceptRole);
    QPushButton *no = box.addButton(QString::fromStdString(gui_msgbox_text("BTN_NO")), QMessageBox::AcceptRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(static_cast<QAbstractButton *>(nullptr));
    auto *check = new QCheckBox(QString::fromStdString(gui_msgbox_text("CHK_DO_NOT_SHOW_THIS_MESSAGE_AGAIN")));
    box.setCheckBox(check);
    // Each click is stored at once in the plain section, so the answer
    // outlives named sets and holds even when the box is then cancelled.
    const std::string name = value_name ? value_name : "";
    // The box is the connection's context, so the connection ends with it. Clearing the mark again
    // writes 0, and the question comes back next time. The lambda holds its own copy of the name.
    QObject::connect(check, &QCheckBox::toggled, &box,
                     [this, name](bool on) { WriteIntRaw(name.c_str(), on ? 1 : 0); });
    if (!gui_msgbox_exec(&box))
        return 6;   // nobody can answer: the default button
    if (box.clickedButton() == yes)
        return 6;
    if (box.clickedButton() == no)
        return 7;
    return 2;
}

std::vector<CPrefManager *> &window_pref_managers()
{
    // The list is made at the first call, so it is ready even for a caller that runs while other
    // static objects are being built. It holds bare pointers and owns none of the managers.
    static std::vector<CPrefManager *> list;
    return list;
}

void window_pref_manager_add(CPrefManager *m)
{
    auto &list = window_pref_managers();
    // A manager added again keeps its first place in the order; null is ignored.
    if (m && std::find(list.begin(), list.end(), m) == list.end())
        list.push_back(m);
}
