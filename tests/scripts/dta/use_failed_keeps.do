* A use that fails leaves the dataset in memory as it was: its values,
* labels, characteristics, file name and changed flag; so does a request
* for more observations than memory holds.
program copycut
  * copycut IN OUT N [AT VALUE]: the first N bytes of IN into OUT, the byte
  * at offset AT (from 0) replaced by VALUE when given
  args in out n at value
  if "`at'" == "" local at = -1
  file open ci using `in', read binary
  file open co using `out', write binary replace
  forvalues i = 0/`=`n'-1' {
    file read ci %1bu b
    if `i' == `at' file write co %1bu (`value')
    else file write co %1bu (b)
  }
  file close ci
  file close co
end
program findbytes
  * findbytes FILE CODES: global at = offset (from 0) of the first run of
  * bytes with those codes, -1 when none
  gettoken f codes : 0
  local n : word count `codes'
  forvalues k = 1/`n' {
    local want`k' : word `k' of `codes'
    local got`k' = -1
  }
  file open cf using `f', read binary
  local i = 0
  global at = -1
  file read cf %1bu b
  while r(eof) == 0 {
    forvalues k = 1/`=`n'-1' {
      local got`k' = `got`=`k'+1''
    }
    local got`n' = b
    local same = 1
    forvalues k = 1/`n' {
      if `got`k'' != `want`k'' local same = 0
    }
    if `same' {
      global at = `i' - `n' + 1
      continue, break
    }
    local ++i
    file read cf %1bu b
  }
  file close cf
end
* the dataset in memory: saved, then changed
set obs 4
generate a = _n
generate str4 s = "s" + string(_n)
generate strL L = "long" + string(_n)
_label define al 1 "one" 2 "two"
_label values a al
_label variable a "The a"
char _dta[note1] "first note"
char a[origin] "made here"
_label data "Four rows"
sort s
save f
set obs 5
replace a = 9 in 5
_datasignature
local sig "`r(datasignature)'"
local fn "`c(filename)'"
local ch = c(changed)
file open fh using f.dta, read binary
file seek fh eof
file seek fh query
local size = r(loc)
file close fh
* a missing file
use nosuch, clear
* the file cut short at several places
copycut f.dta cut.dta 281
use cut, clear
foreach n of numlist 0 20 150 281 300 500 700 900 1100 1200 1400 `=`size'-30' `=`size'-1' {
  copycut f.dta cut.dta `n'
  capture use cut, clear
  display "`n': " _rc
  _datasignature
  assert "`r(datasignature)'" == "`sig'"
}
* a strL text whose length is recorded as 0; a damaged strL marker
findbytes f.dta 71 83 79
copycut f.dta zero.dta `size' `=$at+16' 0
use zero, clear
copycut f.dta mark.dta `size' $at 88
use mark, clear
* a map entry that points one byte off
findbytes f.dta 60 109 97 112 62
copycut f.dta map.dta `size' `=$at+5+3*8' 1
use map, clear
* everything is as before
_datasignature
assert "`r(datasignature)'" == "`sig'"
_describe
_label list
char list
list
assert "`c(filename)'" == "`fn'" & c(changed) == `ch'
display "$S_FN"
* memory: a request for far more than the system has is refused before
* anything is allocated, and the data stay
capture noisily set obs 1000000000000
display _rc " " _N
_datasignature
assert "`r(datasignature)'" == "`sig'"
* under max_memory: growth past the limit is refused at once, and so is a
* load whose data would not fit beside the data held in memory
drop _all
set segmentsize 1m
set obs 600000
generate double x = _n
save big
drop _all
set max_memory 8m
set obs 20
generate double y = _n
capture noisily set obs 800000
display _rc " " _N
_datasignature
local sig "`r(datasignature)'"
capture noisily use big, clear
display _rc " " _N
_datasignature
assert "`r(datasignature)'" == "`sig'"
* with nothing in memory the same file loads
drop _all
use big
display _N
drop _all
set max_memory .
set segmentsize 32m
