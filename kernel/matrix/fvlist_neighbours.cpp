// Design columns of factor-variable lists, as they answer while no list can
// be parsed: none.
#include "kernel/matrix/fvlist_neighbours.h"

int fvlist_stripe_view(const fvlist *list, std::vector<ms_fvl_column> *cols, std::vector<uint8_t> *slash,
                       ms_fvl_view *view)
{
    (void)list;
    cols->clear();
    slash->clear();
    *view = ms_fvl_view{0, nullptr, 0, nullptr, 0, 0, 0.0};
    return 0;
}
