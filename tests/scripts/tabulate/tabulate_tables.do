* The two-way statistics on many random tables against scipy and exact
* rational sums (tests/ref/tabulate_tables_ref.py): chi2 and the
* likelihood-ratio chi2 with their p-values, Cramer's V, gamma and tau-b
* with their ASEs, and Fisher's exact test; from frequency weights, from
* the expanded data with string variables, with counts a million times
* larger, with subpop() leaving a row and a column empty, and with rowsort
* colsort. Each line shows a statistic's largest relative difference over
* all the tables is within its tolerance.
quietly run tabulate_tables.values
matrix WORST = J(1, 10, 0)
program define compare
  args k
  local j 0
  foreach s in chi2 p chi2_lr p_lr CramersV gamma ase_gam taub ase_taub p_exact {
    local ++j
    if el(REF, `k', `j') < . {
      matrix WORST[1, `j'] = max(el(WORST, 1, `j'), reldif(r(`s'), el(REF, `k', `j')))
    }
  }
end
* Each table from frequency weights; the first six also from one
* observation per count, as strings.
forvalues k = 1/`=tables' {
  local exact = cond(el(REF, `k', 10) < ., "exact", "")
  quietly tabulate r c [fw=w] if t == `k', all `exact'
  compare `k'
  if `k' <= 6 {
    preserve
    quietly keep if t == `k'
    quietly expand w
    generate str1 sr = string(r)
    generate str1 sc = string(c)
    quietly tabulate sr sc, all `exact'
    compare `k'
    restore
  }
}
local k = tables + 1
quietly tabulate r c [fw=w] if t == `k', subpop(s) all exact
compare `k'
local k = tables + 2
quietly tabulate r c [fw=w] if t == `k', all exact rowsort colsort
compare `k'
local j 0
foreach s in chi2 p chi2_lr p_lr CramersV gamma ase_gam taub ase_taub p_exact {
  local ++j
  display "`s' " (el(WORST, 1, `j') <= 1e-10)
}
