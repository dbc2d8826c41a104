// The file chooser of every window of the desktop: Qt's own dialog, never
// the platform's, built here so that all of them list and answer alike.
// - It lists a folder without opening any file in it. The icon and the type
//   of an entry come from its name alone (and from whether it is a folder),
//   never from its contents: a folder of devices or of kernel files (/proc,
//   /dev, a FIFO) lists at once, where reading an entry to guess its type
//   would block the whole program.
// - It answers every name typed into its File name box, also the names that
//   the filter shown keeps out of the list: the list's selection holds only
//   the names it shows, and the dialog otherwise answers the selection.
#pragma once
#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

// No Q_OBJECT of its own: to the windows and to what looks at them it is
// the QFileDialog it is built on.
class GuiFileChooser : public QFileDialog {
public:
    explicit GuiFileChooser(QWidget *parent, const QString &caption = QString(), const QString &folder = QString(),
                            const QString &filter = QString());

protected:
    void accept() override;
};

// The forms of QFileDialog's own one-call choosers, through GuiFileChooser:
// existing files (empty when cancelled), one existing file (empty when
// cancelled) and a folder (empty when cancelled).
QStringList gui_choose_open_files(QWidget *owner, const QString &title, const QString &folder, const QString &filter);
QString gui_choose_open_file(QWidget *owner, const QString &title, const QString &folder, const QString &filter);
QString gui_choose_folder(QWidget *owner, const QString &title, const QString &folder);
