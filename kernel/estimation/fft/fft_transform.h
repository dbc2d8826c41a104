// The arithmetic of the fft command: the unscaled discrete Fourier
// transform (or its inverse) of a complex series of length N held in the
// dataset, computed as a direct sum over the series for each requested
// frequency. The twiddle factors are tabulated once, the series is folded
// into its symmetric and antisymmetric parts (which halves the products per
// frequency), and for a real series the upper half of the spectrum is
// completed by conjugate symmetry. The cost is of order N times the number
// of summed frequencies; there is no factorising algorithm, so the results
// are those of the sums in the order written here, last bits included.
// The sums run on copies of the tables and the folded series in plain
// arrays, the frequencies split among the processors; each frequency is
// summed whole by one thread, so the results do not depend on the
// processors setting.
//
// Inputs, tables and outputs are variables of the current dataset; element
// k of each is observation first + k.
#pragma once
#include <cstdint>

struct fft_vars {
    int x = 0;        // real parts of the series
    int y = 0;        // imaginary parts, 0 for a real series
    int cos_tab = 0;  // work: cosine table (double)
    int sin_tab = 0;  // work: sine table, times the sign (double)
    int fold_re = 0;  // work: folded real parts (double)
    int fold_im = 0;  // work: folded imaginary parts (double)
    int out_re = 0;   // result: real parts (double)
    int out_im = 0;   // result: imaginary parts (double)
};

// Writes frequencies 0 .. m - 1 of the transform of the N >= 2 elements
// starting at observation first into observations first .. first + m - 1
// of the outputs (1 <= m <= N); sign -1.0 for the forward transform, +1.0
// for the inverse. The work variables are overwritten at first ..
// first + N - 1. 0, or the Break flag once a Break was seen (the outputs
// and tables are then partly written).
int fft_transform(int64_t first, int64_t N, double sign, int64_t m, const fft_vars &v);
