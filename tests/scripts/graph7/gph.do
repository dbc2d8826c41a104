* gph draws legacy pages from programs: the page's open and close, the
* operand checks and their codes, the dataset-driven subcommands and their
* results, and the save file.
version 7
capture noisily gph open
display _rc
capture noisily gph op
display _rc
capture noisily gph pen 1
display _rc
program define g7try
  args line
  quietly gph open, saving(g7page, replace)
  capture noisily gph `line'
  local rc = _rc
  * after a failing subcommand the page is closed: gph pen gives 801
  capture gph pen 1
  display "`rc' `=_rc'"
  capture gph close
end
g7try "clear 100 100 50 200"
g7try "pen 10"
g7try "pen 0"
g7try "line -1 0 100 100"
g7try "box 0 0 100 100 5"
g7try "point 100 100 300 8"
g7try "arc 100 100 50 30000 40000 1"
g7try "arc 100 100 50 50000 40000 1"
g7try "font 600 32001"
g7try "text 100 100 0 0 some text"
g7try "frob 1 2"
g7try "open"
capture noisily g7try "line 1 2 3 ."
program define g7page
  gph open, saving(g7data, replace) ysize(3)
  gph vline r c
  display "vline: `r(N)' segments over `r(nobs1)'..`r(nobs2)'"
  gph vseg r c r2 c2 in 2/5
  display "vseg: `r(N)'"
  gph vpoly r c r2 c2
  display "vpoly: `r(N)'"
  gph vpoint r c if r > 1000
  display "vpoint: `r(N)'"
  gph vtext r c s
  display "vtext: `r(N)'"
  gph close
end
set obs 6
gen r = 1000 * _n
gen c = 2000 * _n
gen r2 = r + 500
gen c2 = c + 500
replace c = . in 3
gen str5 s = "t" + string(_n)
g7page
* the save file starts 129 132 8 2 and ends with the end command 15
file open fh using g7data.gph, read binary
file read fh %1bu b1
file read fh %1bu b2
file read fh %1bu b3
file read fh %1bu b4
display "`=b1' `=b2' `=b3' `=b4'"
file close fh
program define g7bad
  capture noisily gph open, ysize(0.3)
  display _rc
  capture noisily gph open, xsize(25)
  display _rc
  capture noisily gph open, frob
  display _rc
  gph open
  capture noisily gph vpoint r c s2, size(3)
  display _rc
  gph open
  capture noisily gph vline r
  display _rc
  gph open
  gph close
end
gen s2 = 200
g7bad
version 8
capture noisily gph open
display _rc
