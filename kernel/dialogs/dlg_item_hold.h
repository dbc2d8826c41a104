// Keeps a class-system item alive while dialog code walks it. An action or
// a PROGRAM statement may close its own dialog (close, Cancel, Ok), and the
// closing drops the dialog object, and with it its pages, scripts and
// programs, while the walk goes on with the next line. Held, the object
// stays whole, detached from its name, until the walk ends. An item the
// class system emptied meanwhile (a free-all) is gone already and is not
// released again.
#pragma once
#include <cstdint>

#include "kernel/programs/cls/cls_item.h"

class dlg_item_hold {
public:
    explicit dlg_item_hold(cls_item *item) : item_(item), generation_(cls.generation)
    {
        if (item_)
            ++item_->rct;
    }
    ~dlg_item_hold()
    {
        if (item_ && generation_ == cls.generation)
            cls_release(item_);
    }
    dlg_item_hold(const dlg_item_hold &) = delete;
    dlg_item_hold &operator=(const dlg_item_hold &) = delete;

private:
    cls_item *item_;
    uint64_t generation_;
};
