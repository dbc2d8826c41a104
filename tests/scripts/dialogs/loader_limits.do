* Each limit of a dialog definition, reached by one block, line or entry
* too many: the message names what is full and the limit, r(1001); one
* fewer loads. past NAME N KIND writes NAME.dlg holding N of KIND.
capture program drop past
program past
	args name n kind
	tempname f
	quietly file open `f' using `name'.dlg, write replace
	file write `f' "VERSION 14" _n "POSITION . . 100 100" _n
	local head scriptline "SCRIPT s" programline "PROGRAM p"
	local head `head' entry "LIST l" control "DIALOG main"
	local block page DIALOG script SCRIPT list LIST program PROGRAM
	local line scriptline "a script line" programline "a program line"
	local line `line' entry "an entry"
	local inner : list posof "`kind'" in head
	local h : word `=`inner'+1' of `head'
	if `inner' file write `f' "`h'" _n "BEGIN" _n
	forvalues i = 1/`n' {
		local b : list posof "`kind'" in block
		if `b' file write `f' "`: word `=`b'+1' of `block'' b`i'" _n
		if `b' file write `f' "BEGIN" _n "END" _n
		if "`kind'" == "control" file write `f' "  TEXT t`i' 1 2 3 4" _n
		local l : list posof "`kind'" in line
		if `l' file write `f' "  `: word `=`l'+1' of `line'' `i'" _n
	}
	if `inner' file write `f' "END" _n
	file close `f'
end
local limits page 25 script 1000 list 300 program 1000
local limits `limits' scriptline 400 programline 500 entry 150 control 500
while "`limits'" != "" {
	gettoken kind limits : limits
	gettoken n limits : limits
	past lim_`kind' `n' `kind'
	capture noisily _dialog create lim_`kind'
	display "`kind' `n': rc " _rc
	past lim_`kind' `=`n' + 1' `kind'
	capture noisily _dialog create lim_`kind'
	display "`kind' `=`n' + 1': rc " _rc
}
* A line or entry one byte past its length: the message names it and the
* limit, r(1004); at the limit it loads. long NAME HEAD BYTES writes
* NAME.dlg whose block HEAD holds a short line and one of BYTES bytes.
capture program drop long
program long
	args name head bytes
	tempname f
	quietly file open `f' using `name'.dlg, write replace
	file write `f' "VERSION 14" _n "POSITION . . 100 100" _n
	file write `f' "`head'" _n "BEGIN" _n "  short" _n
	file write `f' "  " (`bytes' * "x") _n "END" _n
	file close `f'
end
local limits `""SCRIPT s" 1023 "PROGRAM p" 5000 "LIST l" 511"'
while `"`limits'"' != "" {
	gettoken head limits : limits
	gettoken n limits : limits
	long len_`n' "`head'" `n'
	capture noisily _dialog create len_`n'
	display "`head' `n': rc " _rc
	long len_`n' "`head'" `=`n' + 1'
	capture noisily _dialog create len_`n'
	display "`head' `=`n' + 1': rc " _rc
}
