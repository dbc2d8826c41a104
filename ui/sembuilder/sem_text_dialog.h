// The SEM Builder's text dialog: the user types the text of a free text
// object of the diagram, either a new one placed with the Text tool at a
// point of the model, or the selected one, whose text the model's settings
// hold. The model keeps a text's line breaks as byte 26; the dialog shows
// them as lines. OK sends the text to the model and asks it to update its
// dialogs; Cancel sends nothing.
#pragma once
#include <QDialog>
#include <QString>

#include <string>

class QPlainTextEdit;
class QPushButton;
struct gr_device;

// The longest text the dialog sends, in characters.
constexpr int SEM_TEXT_MAX = 32000;

// The text as the model keeps it (UTF-8): at most SEM_TEXT_MAX characters,
// every line break ("\r\n", "\r" or "\n") one byte 26.
std::string sem_text_to_model(const QString &text);
// A model text as the edit control shows it: each byte 26 a line break.
QString sem_text_from_model(const std::string &utf8);

class SemTextDialog : public QDialog {
    Q_OBJECT
public:
    // modify: edit the selected text (else add one at x, y in model units).
    SemTextDialog(gr_device *dev, bool modify, int x, int y, QWidget *parent = nullptr);

    QPlainTextEdit *edit() const { return edit_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }

public slots:
    // Sends the text and closes; a text the sender refuses (it says why)
    // keeps the dialog open with the text.
    void accept() override;

private:
    QPlainTextEdit *edit_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr;
    std::string name_;
    int x_ = 0, y_ = 0;
    bool modify_ = false;
};

// Opens the dialog modally for the device (nothing without one), owned by
// the device's builder window.
void semgui_text_dialog(gr_device *dev, int modify, int x, int y);
// Fills the bridge's text-dialog hook.
void sem_text_dialog_install();
