// Sampling variances of vector-autoregression forecasts and of
// forecast-error variance decompositions: the internal commands _varfstd,
// _sfevdstd and _fevdstd that the VAR programs call. Each is a pure matrix
// engine over global matrices named in its options (step-indexed inputs
// are a base name followed by the step number); the result and accumulator
// matrices belong to the caller, the work matrices are created under the
// caller's names and dropped whenever the command ends.
#pragma once

// _varfstd varlist [if] [in], qt() zt() btp() theta() omh() v2() tempa()
//     tempb() tempc() work() touse() constant(#) step(#) eqs(#) vcols(#)
// omh = sum over the used observations of Q_t V2 Q_t' with
// Q_t = sum_{i<s} (z_t B_{s-1-i}) (x) Theta_i.
int cmd_varfstd(int arg);

// _sfevdstd, stdsfevdm() biga() svari() ... eqs(#) im1(#)
// stdsfevdm[k][j] = sum_{l,m<=H} z_{l,r} (Q_l S0 Q_m' + G_l V2 G_m') z_{m,r}'
// with r = (j-1) n + k, Q_h = S (x) J A_h J' and z_{h,r} row r of Z_h.
int cmd_sfevdstd(int arg);

// _fevdstd, ... eqs(#) im1(#) k2p(#) ksum(#): one step h of the forecast
// mean squared errors, the decomposition and its delta-method variances.
int cmd_fevdstd(int arg);
