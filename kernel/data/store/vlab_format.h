// Values shown by their value labels: a number's label from its set in the
// width and side of the display format (the number itself when it has
// none), and the display formats of labelled variables widened to their
// longest label. The text goes to the number formatter's display buffer;
// the "_to" and "_field" variants copy it out and put back what the buffer
// held. Main thread only.
#pragma once
#include <cstddef>

struct vlab_set;

// x's label from the value-label set (null: none) written in the format's
// width and justification, returning the length written; else the number
// by dfmt_number and 0.
int dfmt_value_labeled(const char *format, double x, const vlab_set *set);
char *dfmt_value_labeled_to(char *dest, const char *format, double x, const vlab_set *set);
// The same cut to fit dest of n bytes with its NUL.
char *dfmt_value_labeled_field(char *dest, size_t n, const char *format, double x, const vlab_set *set);

// Widens the display format of each numeric variable first..last (1-based)
// of the current dataset that names an existing value-label set to the
// length of its longest label.
void dfmt_widen_for_labels(int first, int last);
