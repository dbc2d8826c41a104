// The legacy result array: 21 doubles, slots 0 to 20, that the _result()
// function of expressions reads back and that older commands fill beside
// their r() results.
#pragma once

// The value of a slot; the missing value for a slot outside 0 to 20.
double legacy_result(int slot);
// Sets a slot; slots outside 0 to 20 are ignored.
void legacy_result_set(int slot, double value);
// Empties r() and sets every legacy result slot to the missing value.
void result_clear_all();
