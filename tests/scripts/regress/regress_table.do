* The coefficient table of _regress and ereturn display against
* statsmodels: tests/ref/regress_table_ref.py. Each table is also logged
* to a file, and check compares its rows, number by number as printed,
* with the reference values printed in the table's formats.
quietly run regress_table.values
program define check
  * check FILE REF "FORMATS" LABELS: the rows with these labels (in this
  * order; a label may repeat) against the rows of matrix REF.
  args file ref fmts
  macro shift 3
  local labels `*'
  tempname fh
  local bad 0
  local r 0
  file open `fh' using `file', read text
  foreach lab of local labels {
    local ++r
    local found 0
    while !`found' {
      file read `fh' line
      if r(eof) {
        display "`ref': no row `lab'"
        file close `fh'
        exit
      }
      local p = strpos(`"`line'"', "|")
      if `p' == 0 continue
      if trim(substr(`"`line'"', 1, `p' - 1)) != "`lab'" continue
      local found 1
      local cells = substr(`"`line'"', `p' + 1, .)
      local c 0
      foreach f of local fmts {
        local ++c
        local want = trim(`"`: display `f' `ref'[`r', `c']'"')
        local got : word `c' of `cells'
        if `"`got'"' != `"`want'"' {
          display "`ref' row `lab' column `c': table `got', reference `want'"
          local bad 1
        }
      }
    }
  }
  file close `fh'
  if !`bad' display "`ref': the rows equal the reference"
end
local all %9.0g %9.0g %8.2f %5.3f %9.0g %9.0g
set obs 40
generate double n = _n
generate double x1 = mod(n * 7, 11) + n / 8
generate double x2 = mod(n * 5, 13) / 4
generate double y = 2 + 0.5 * x1 - 0.25 * x2 + (mod(n * 13, 17) - 8) / 4 * (1 + x1 / 16)
generate double g = ceil(n / 5)
* Plain.
quietly log using plain.txt, text replace name(t)
_regress y x1 x2
quietly log close t
check plain.txt refT_plain "`all'" x1 x2 _cons
* Factor levels: the base level is not shown.
quietly log using ig.txt, text replace name(t)
_regress y x1 x2 i.g, noheader
quietly log close t
check ig.txt refT_ig "`all'" x1 x2 2 3 4 5 6 7 8 _cons
* An interaction of a variable with itself.
quietly log using sq.txt, text replace name(t)
_regress y x1 c.x1#c.x1, noheader
quietly log close t
check sq.txt refT_sq "`all'" x1 c.x1#c.x1 _cons
* Robust and cluster variances.
quietly log using rob.txt, text replace name(t)
_regress y x1 x2, robust
quietly log close t
check rob.txt refT_rob "`all'" x1 x2 _cons
quietly log using cl.txt, text replace name(t)
_regress y x1 x2, cluster(g)
quietly log close t
check cl.txt refT_cl "`all'" x1 x2 _cons
* Standardized coefficients, exponentiated rows, a 90% interval, no
* interval, three decimals.
quietly _regress y x1 x2
quietly log using beta.txt, text replace name(t)
_regress, beta noheader
quietly log close t
check beta.txt refT_beta "%9.0g %9.0g %8.2f %5.3f %9.0g" x1 x2
quietly log using ef.txt, text replace name(t)
_regress, eform(exp(b)) noheader
quietly log close t
check ef.txt refT_ef "`all'" x1 x2
quietly log using l90.txt, text replace name(t)
_regress, level(90) noheader
quietly log close t
check l90.txt refT_l90 "`all'" x1 x2 _cons
quietly log using noci.txt, text replace name(t)
_regress, noci noheader
quietly log close t
check noci.txt refT_plain "%9.0g %9.0g %8.2f %5.3f" x1 x2 _cons
quietly log using cf.txt, text replace name(t)
_regress, cformat(%9.3f) noheader
quietly log close t
check cf.txt refT_plain "%9.3f %9.3f %8.2f %5.3f %9.3f %9.3f" x1 x2 _cons
* Two equations posted by hand: z statistics, an equation line each.
matrix b = refT_b2
matrix V = refT_V2
matrix colnames b = first:x1 first:_cons second:x2 second:_cons
matrix colnames V = first:x1 first:_cons second:x2 second:_cons
matrix rownames V = first:x1 first:_cons second:x2 second:_cons
ereturn post b V, depname(y) clear
quietly log using eq2.txt, text replace name(t)
ereturn display
quietly log close t
check eq2.txt refT_eq2 "`all'" x1 _cons x2 _cons
