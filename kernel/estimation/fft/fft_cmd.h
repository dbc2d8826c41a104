// The fft command: the discrete Fourier transform (or with idft its
// inverse) of a time series into two new double variables,
//   fft x [y] [if] [in], generate(re im) [idft n(#)]
// x holds the real parts and y, when given, the imaginary parts. The data
// must be declared a time series and sorted by it; the sample is one
// contiguous block of equally spaced observations of one panel, without
// missing values, of at least two observations. Frequency f of the result
// is left at observation first + f of the sample; the new variables hold
// "." everywhere else. The steps below run on the global syntax context.
#pragma once
#include <cstdint>

#include "kernel/interp/core/parse_ctx.h"

// Longest generate() text, in bytes.
constexpr int FFT_GENERATE_MAX = 258;
// Name buffers: 32 characters of at most 4 bytes, and the NUL.
constexpr int FFT_NAME_SIZE = 129;

// Splits the generate() text into exactly two names, read through pc
// (which is left pointing into the text); only their form is checked.
// 0 or 198 after the message.
int fft_parse_names(parse_ctx *pc, char name1[FFT_NAME_SIZE], char name2[FFT_NAME_SIZE], char *text);

// Narrows the in range of the global syntax context to the run of
// observations that satisfy its if condition (a missing result counts as
// true); first > last when none does. 0, the Break flag, or 459 when the
// observations are not contiguous.
int fft_sample_range();

// Tests that the sample first .. last lies in one panel and that its time
// values are equally spaced (any constant step). 0, the Break flag or 459.
int fft_check_sample(int time_var, int panel_var);

// Tests that the input variables hold no missing value over the sample
// (a string variable reads as missing). 0, the Break flag or 459.
int fft_check_missing(int x, int y);
