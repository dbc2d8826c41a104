// The in-place radix-2 Fourier transform of _fft() and _invfft(), on the
// split layout of a Kavu complex vector (n real parts, then n imaginary).
#pragma once
#include <cstdint>

// Transforms re/im (n a power of two) with exponent sign * 2 pi i jk / n;
// poll (may be null) is asked once per bit-reversal step and per block
// length, and a true answer stops the transform part-way. 0; 1 after a
// Break; 3900 when no work space can be had (nothing changed).
int kbi_fft_inplace(double *re, double *im, int64_t n, double sign, bool (*poll)());
// The scaling of the inverse: parts no larger than the rounding of 100
// times the sum of the moduli become 0, the others are divided by n.
void kbi_invfft_scale(double *re, double *im, int64_t n);
