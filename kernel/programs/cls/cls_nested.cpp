/*
 * Saves the interpreter's line state on construction and puts it back on destruction, so that
 * class code can run command lines of its own in between. Each text is held twice, as a class item
 * and as a plain string. The generation number noted at the start tells the destructor whether the
 * items still exist. Pointers and flags of the parse are put back last, after the texts they
 * belong to.
 */
#include "kernel/programs/cls/cls_nested.h"

#include <cstdio>
#include <cstring>

#include "kernel/interp/core/interp_state.h"

cls_line_guard::cls_line_guard()
    : generation_(cls.generation),
      line_(interp.cmdline ? interp.cmdline : ""),
      token_(interp.parse.token),
      word_(interp.command_word),
      position_(interp.parse.position),
      token_start_(interp.parse.token_start),
      pushed_back_(interp.parse.pushed_back),
      redelivered_(interp.parse.redelivered)
{
    std::memcpy(program_scope_, interp.program_scope, sizeof program_scope_);
    std::memcpy(class_name_, cls.class_name, sizeof class_name_);
    line_item_ = cls_save_tmpstring(line_.c_str());
    token_item_ = cls_save_tmpstring(token_.c_str());
    word_item_ = cls_save_tmpstring(word_.c_str());
}

cls_line_guard::~cls_line_guard()
{
    // After a change of generation the item pointers are stale and are not even released. One
    // missing item is enough to send all three texts to the copies.
    if (generation_ == cls.generation && line_item_ && token_item_ && word_item_) {
        if (interp.cmdline)
            cls_restore_tmpstring(interp.cmdline, interp.line_cap, line_item_);
        else
            cls_release(line_item_);
        cls_restore_tmpstring(interp.parse.token, sizeof interp.parse.token, token_item_);
        cls_restore_tmpstring(interp.command_word, sizeof interp.command_word, word_item_);
    } else {
        // The items went with everything else: the copies serve.
        if (generation_ == cls.generation) {
            cls_release(line_item_);
            cls_release(token_item_);
            cls_release(word_item_);
        }
        if (interp.cmdline && interp.line_cap) {
            // Cut to fit: with a capacity of 8, a line of 10 characters keeps 7 and the
            // terminator.
            size_t n = line_.size() < interp.line_cap ? line_.size() : interp.line_cap - 1;
            std::memcpy(interp.cmdline, line_.data(), n);
            interp.cmdline[n] = '\0';
        }
        std::snprintf(interp.parse.token, sizeof interp.parse.token, "%s", token_.c_str());
        std::snprintf(interp.command_word, sizeof interp.command_word, "%s", word_.c_str());
    }
    interp.parse.position = position_;
    interp.parse.token_start = token_start_;
    interp.parse.pushed_back = pushed_back_;
    interp.parse.redelivered = redelivered_;
    std::memcpy(interp.program_scope, program_scope_, sizeof program_scope_);
    std::memcpy(cls.class_name, class_name_, sizeof class_name_);
}
