* The manova results do not depend on the threads: the same fit, term
* tests and _manovatest on one processor and on eight with the manova
* loops' thresholds lowered (the coefficient product, the products of the
* hypothesis and error builds over constraints, dependent variables and
* transformed variables), within 1e-12: the cross products are those of
* the deviations from the means, whose sums depend on their order in the
* last bits.
quietly set obs 400
generate a = mod(_n * 7, 4) + 1
generate b = mod(_n * 13 + floor(_n / 6), 5) + 1
local ys
forvalues j = 1/12 {
  generate y`j' = a * `j' / 8 + b / 4 + mod(_n * (31 + `j'), 89) / 8
  local ys `ys' y`j'
}
matrix A = J(10, 12, 0)
forvalues i = 1/10 {
  matrix A[`i', `i'] = 1
  matrix A[`i', `i' + 2] = -0.5
}
program define results
  args name
  foreach m in b V E B stat_m H_1 stat_1 H_2 stat_2 H_3 stat_3 eigvals_3 {
    matrix `name'_`m' = e(`m')
  }
  quietly _manovatest b / a#b, ytransform(A)
  foreach m in H E stat aux eigvals {
    matrix `name'_r`m' = r(`m')
  }
  quietly _manovatest a b
  matrix `name'_t = r(stat)
end
program define compare
  local all 1
  foreach m in b V E B stat_m H_1 stat_1 H_2 stat_2 H_3 stat_3 eigvals_3 rH rE rstat raux reigvals t {
    if mreldif(one_`m', eight_`m') > 1e-12 {
      display "`m' differs"
      local all 0
    }
  }
  display `all'
end
quietly set debug on
quietly set processors 1
quietly _manova `ys' = i.a i.b i.a#i.b
results one
quietly set processors `=min(8, c(processors_max))'
set vx MIN_MANOVA 1
set vx MIN_MANOEXTRABLD 1
set vx MIN_MANOHYPO 1
set vx MIN_ANOHYPO 1
quietly _manova `ys' = i.a i.b i.a#i.b
results eight
compare
matrix b = e(b)
display colsof(b) " " e(df_3) " " e(df_r)
set vx MIN_MANOVA
set vx MIN_MANOEXTRABLD
set vx MIN_MANOHYPO
set vx MIN_ANOHYPO
quietly set debug off
quietly set processors 1
