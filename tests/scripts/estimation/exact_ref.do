* _exact_msa against a brute-force enumeration of every outcome vector
* (tests/ref/exact_ref.py): the output dataset sorted by the statistics
* against the reference rows (statistics, frequency), and the r() results.
quietly run exact_ref.values
program define dist
  args ref tol
  macro shift 2
  local stats `*'
  sort `stats'
  local k : word count `stats'
  tempname M
  matrix `M' = J(_N, `k' + 1, 0)
  forvalues i = 1/`=_N' {
    forvalues l = 1/`k' {
      local v : word `l' of `stats'
      matrix `M'[`i', `l'] = `v'[`i']
    }
    matrix `M'[`i', `k' + 1] = freq[`i']
  }
  display "`ref' " (rowsof(`M') == rowsof(`ref')) " " (mreldif(`M', `ref') <= `tol')
end
* Conditioned on the constant: four patterns of weights 2, 3, 1, 2, whose
* eight states add up to C(8, 5) = 56; small counts are written as counts.
drop _all
quietly {
input y x n
1 0 2
1 1 3
0 2 1
0 3 2
end
}
_exact_msa y x [fw=n], f(freq) condcons
display r(n) == ref_cc_r[1, 1] & r(N) == ref_cc_r[1, 2] & r(sy) == ref_cc_r[1, 3] & missing(r(scale))
matrix list r(yx)
dist ref_cc 0 x
quietly summarize freq
display r(sum) == ref_cc_r[1, 5] & _N == 8
* No conditioning: all 2^5 outcome vectors of two covariates.
drop _all
quietly {
input y x1 x2
1 1 0
0 0 1
1 1 1
1 2 0
0 1 3
end
}
_exact_msa y x1 x2, f(freq) nolog
display r(n) == ref_all_r[1, 1] & r(N) == 5 & r(sy) == 3
dist ref_all 0 x1 x2
quietly summarize freq
display r(sum) == ref_all_r[1, 2]
* The binary covariate x1 conditioned under condcons: only its observed
* statistic remains.
drop _all
quietly {
input y x1 x2 n
1 1 2 2
0 0 1 1
1 1 0 1
1 0 3 2
0 1 1 1
1 0 2 1
end
}
_exact_msa y x1 x2 [fw=n], f(freq) condcons condvars(x1) nolog
display r(n) == ref_cv_r[1, 1]
matrix list r(yx)
dist ref_cv 0 x1 x2
* Conditioned on the groups: r(gsy) and r(gn) per group.
drop _all
quietly {
input y x n g
1 1 2 1
0 2 1 1
1 0 1 2
1 1 2 2
0 3 1 2
end
}
_exact_msa y x [fw=n], f(freq) group(g) nolog
display r(n) == ref_gr_r[1, 1]
matrix list r(gsy)
matrix list r(gn)
dist ref_gr 0 x
* A conditioned covariate with the values 0, 1 and 2 under groups.
drop _all
quietly {
input y x1 x2 n g
1 1 2 1 1
0 0 1 2 1
1 2 0 1 1
0 1 3 1 2
1 0 1 2 2
0 1 2 1 2
end
}
_exact_msa y x1 x2 [fw=n], f(freq) group(g) condvars(x1) nolog
display r(n) == ref_la_r[1, 1]
dist ref_la 0 x1 x2
* Poisson conditioned on the total: the weights add up to n^T / T!, with
* exposures (the one of 0 counting as none) to (sum of a)^T / T!; no
* r(scale).
drop _all
quietly {
input y x a
1 0 .5
0 1 2
2 1 0
1 2 1.5
end
}
_exact_msa y x, f(freq) poisson condcons nolog
dist ref_po 1e-14 x
quietly summarize freq
display reldif(r(sum), ref_po_r[1, 1]) < 1e-14 & reldif(r(sum), ref_po_r[1, 2]) < 1e-14
drop _all
quietly {
input y x a
1 0 .5
0 1 2
2 1 0
1 2 1.5
end
}
_exact_msa y x, f(freq) poisson exposure(a) condcons nolog
display missing(r(scale)) & r(sy) == 4
dist ref_pe 1e-14 x
quietly summarize freq
display reldif(r(sum), ref_pe_r[1, 1]) < 1e-14 & reldif(r(sum), ref_pe_r[1, 2]) < 1e-14
* Two observations of weight 1000: the frequencies stay scaled by the
* smallest double and r(scale) gives the factor back.
drop _all
input y x n
1 1 1000
0 2 1000
end
_exact_msa y x [fw=n], f(freq) nolog
display _N == ref_big[1, 3] & r(scale) == 1 / c(smallestdouble) & r(scale) == ref_big[1, 4]
display reldif(r(n), ref_big[1, 1]) < 1e-11
quietly summarize freq
display reldif(r(sum), ref_big[1, 2]) < 1e-11
