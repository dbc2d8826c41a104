// The command-language lexer as the editing component's lexer: the lexer
// modules "do" and "donocase" (include/korva/host/doedit.h) behind
// QsciLexerCustom. Styling hands the whole range's styles to the component
// at once; while the property "fold" is 1 the folder runs over the same
// range.
#pragma once
#include <string>
#include <vector>

#include <Qsci/qscilexercustom.h>

#include "include/korva/host/doedit.h"

class DoEditLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    // module: "do" (words as typed) or "donocase"; another name gives "do".
    explicit DoEditLexer(QObject *parent = nullptr, const char *module = "do");

    const char *language() const override;
    QString description(int style) const override;
    int styleBitsNeeded() const override { return module_->style_bits; }
    const char *keywords(int set) const override;
    void styleText(int start, int end) override;

    // The word lists 0 and 1 (the others are not used): one text of words
    // separated by single spaces, kept by the caller.
    void setWordList(int set, const char *words);
    // The component's classifier message: slot 0 to 7, the test for a
    // NUL-terminated word; 0. The table is shared by every editor.
    static int setClassifier(int slot, doedit_word_test fn);

    const DoLexerModule *module() const { return module_; }

private:
    const DoLexerModule *module_;
    const char *words_[2] = {nullptr, nullptr};
    DoWordList lists_[2];
    std::vector<unsigned char> styles_;
};
