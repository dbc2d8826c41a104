// _qreg depvar [indepvars] [if] [in] [weight] [, quantile(#) accuracy(#)
// level(#) noconstant iterate(#) trace nolog]: the kernel of quantile
// regression. It leaves r() (N, sum_w, df_m, sum_adev, f_r, q, q_v,
// sum_rdev, convcode, tolerance, ic, j1_r, j2_r and the macro basis), e(b)
// through "_b" and "colnames", the sums "mns" and the "regress" record.
#pragma once

int cmd_qreg(int arg);
