* The observation summary of _tobit names the dependent variable shortened
* to 8 display columns the way tables shorten names: a "~" that keeps the
* name pointing at one variable, and whole characters.
set obs 12
generate x = _n
generate base = cond(_n < 3, 0, cond(_n > 10, 9, x + mod(_n, 3)))
* name                  why
*   yshort              fits: shown whole
*   incomeval           too long: shortened with its last letter
*   ÿÿÿÿÿÿ              6 two-byte characters fit in 8 columns
*   ÿÿÿÿÿÿÿÿÿÿ          10 two-byte characters: cut between characters
foreach v in yshort incomeval ÿÿÿÿÿÿ ÿÿÿÿÿÿÿÿÿÿ {
  generate `v' = base
  _tobit `v' x, ll(0) ul(9) nolog
  _tobit
  drop `v'
}
* two long names that share their first seven characters
generate incomevalue = base
generate incomevbl = base
_tobit incomevalue x, ll(0) nolog
