* Files from outside whose lengths, counts and offsets say more than they
* hold, one reader after another: transport files and their formats.xpf,
* dataset files of several releases, XML datasets and spreadsheets,
* workbooks and zip archives (made by hostile_fields.py). Each is refused
* with its reader's message and return code, and the data in memory stay
* as they were; a length that is large but true is read as it is.
program kept
  * kept: the data in memory are the ones saved in master.dta
  quietly _datasignature
  assert "`r(datasignature)'" == "$sig"
  assert c(changed) == 0 & c(k) == 2 & _N == 3
  assert "`: data label'" == "In memory"
  assert "$S_FN" == "$fn"
end
program try
  * try CMD: runs CMD and shows its return code; a failure must leave the
  * data in memory alone
  capture noisily `0'
  local rc = _rc
  display as text "-> r(`rc')"
  if `rc' kept
end
set obs 3
generate x = _n
generate str5 s = "k" + string(_n)
_label data "In memory"
save master
quietly _datasignature
global sig "`r(datasignature)'"
global fn "$S_FN"

* ---- transport files: character lengths of 32,768 and more --------------
try fdause long65535, clear
list a-e
display length(s[1]) " " substr(s[1], 2040, 10) "|" s[2] "|"
fdadescribe long65535
display r(N) " " r(k) " " r(size)
try fdause long40000, clear
display length(t) " " n
use master, clear
* the lengths sum to more than the file holds
try fdause short65535, clear
try fdadescribe short65535
* formats.xpf: LABEL, START and FMTNAME wider than a value-label file has
try fdause lab65535/kinds, clear
try fdause start40000/kinds, clear
try fdause fmt9/kinds, clear

* ---- dataset files ------------------------------------------------------------
* 2^39 observations of a file that holds two; a strL longer than the rest of
* the file; a value-label text offset past the texts; a characteristic
* above the limit of its release
try use bign, clear
* ... and in the other forms of use, before N sizes anything
try use t using bign, clear
try use id using bign, clear
try use bign in 1/l, clear
try use id t in 1/2 using bign, clear
try use bignum, clear
try use id using bignum, clear
try _append using bignum
try use gsolen, clear
try use vlaboff, clear
try use chlong, clear
* a million variables whose type codes are all the file holds, in every
* form of use and in describe
try use a using bigk, clear
try use _all using bigk in 1, clear
try use bigk, clear
try _describe using bigk
* an untagged release whose K runs past the end of the file
try use old114, clear
try use _all using old114, clear
* release 116 holds no strL keys: whatever its strL cells hold is read as
* an empty strL, in every form of use
foreach form in "strl116 in 2/3" "t id using strl116" "id t if id != 2 using strl116" "strl116" {
  try use `form', clear
  list
}
use master, clear

* ---- XML ----------------------------------------------------------------------
try xmluse strtype, clear doctype(dta)
try xmluse moreobs, clear doctype(dta)
try xmluse morev, clear doctype(dta)
try xmluse hugenobs, clear doctype(dta)
try xmluse rowcount, clear doctype(excel)
try xmluse rowsover, clear doctype(excel)

* ---- workbooks ----------------------------------------------------------------
* row numbers outside the sheet
try import excel rowneg.xlsx, clear
try import excel rowbig.xlsx, clear
* column ranges past the sheet's last column set nothing
try import excel colfar.xlsx, clear
list
use master, clear
* a sheet's stream position past the stream; a count of strings far above
* the strings there
try import excel sheetpos.xls, clear
try import excel sstcount.xls, clear
list
use master, clear

* ---- zip archives ---------------------------------------------------------------
* a member that says it unpacks to 2^62 bytes; one whose sizes run past the
* archive's end: neither leaves a file
try _unzipfile zip64claim.zip
capture confirm file big.txt
display _rc
try _unzipfile sizepast.zip
capture confirm file cut.txt
display _rc
kept
