// Nested execution from class code: loading a class file or running a
// member program reads and runs command lines of its own, which overwrite
// the interpreter's command-line buffer, its current token, the parse
// position and the command word. This guard keeps them (the texts as
// "tmpstring" items) and puts them back when it goes out of scope.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/core/parse_ctx.h"
#include "kernel/programs/cls/cls_item.h"

class cls_line_guard {
public:
    cls_line_guard();
    ~cls_line_guard();
    cls_line_guard(const cls_line_guard &) = delete;
    cls_line_guard &operator=(const cls_line_guard &) = delete;

private:
    uint64_t generation_;
    cls_item *line_item_ = nullptr, *token_item_ = nullptr, *word_item_ = nullptr;
    // Copies for the case where the nested run emptied the class system.
    std::string line_, token_, word_;
    char *position_;
    char *token_start_;
    uint8_t pushed_back_, redelivered_;
    char program_scope_[129];
    char class_name_[129];
};
