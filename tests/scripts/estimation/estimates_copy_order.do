* Held results come back with e() scalars, macros and matrices listed in
* the order they had, whether the hold moved them or kept a copy; the
* scalars go past the twenty kept apart from the others.
program define fit, eclass
  matrix b = (1, 2)
  matrix colnames b = x _cons
  ereturn post b
  forvalues i = 1/23 {
    ereturn scalar s`i' = `i'
  }
  forvalues i = 1/3 {
    ereturn local m`i' "`i'"
    matrix x`i' = (`i')
    matrix colnames x`i' = c`i'
    ereturn matrix x`i' = x`i'
  }
end
fit
local before "`: e(scalars)' | `: e(macros)' | `: e(matrices)'"
display "`before'"
foreach how in "" ", copy" ", copy nullok" {
  fit
  _estimates hold H `how'
  _estimates unhold H
  local after "`: e(scalars)' | `: e(macros)' | `: e(matrices)'"
  display `"hold`how': "' cond("`after'" == "`before'", "same order", "`after'")
}
matrix list e(x2)
