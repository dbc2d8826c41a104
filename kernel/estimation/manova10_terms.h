// The term walk of a stored version-10 multivariate analysis-of-variance
// model. Its term area is a run of records, each beginning with a signed
// 32-bit word that is the record's length in bytes (the distance to the
// next record); a record whose length word is 0 ends the area. What
// follows the length word belongs to the model's own code.
#pragma once
#include <cstdint>

// The term area of a model: its first byte and the number of bytes in use.
// The walk never reads a word that does not lie wholly inside those bytes.
struct manova10_term_area {
    const unsigned char *bytes = nullptr;
    int32_t used = 0;
};

// The byte offset of the term record after the one at position (-1: the
// first record), or -1 when there is none: the area ends there, or the
// length word at position would leave the used bytes or not move forward
// (a length below 4 bytes), so a damaged area ends the walk instead of
// reading outside it or looping.
int32_t manova10_next_term(const manova10_term_area *area, int32_t position);
