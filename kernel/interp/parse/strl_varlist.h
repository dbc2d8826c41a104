// The strL variables among the variables of the parsed variable list.
#pragma once

#include "kernel/data/store/typed_varlist.h"

// The strL variables of the current parsed variable list (syntax_global),
// in list order; null when memory runs out.
typed_varlist *typed_varlist_of_list();
