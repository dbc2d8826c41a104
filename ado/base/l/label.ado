*! label: value labels, variable and dataset labels and label languages.
*! Every subcommand is the built-in _label's; the line goes to it as typed
*! and its return code comes back unchanged. "label values" also takes a
*! variable list, and "." for no value label:
*!   label values VARLIST [LBLNAME|.] [, nofix]
program label
	version `=_caller()'
	gettoken sub rest : 0
	local n = length(`"`sub'"')
	if `n' < 3 | `"`sub'"' != substr("values", 1, `n') {
		_label `macval(0)'
		exit
	}
	gettoken words opts : rest, parse(",")
	local k : word count `words'
	if `k' == 0 {
		_label `macval(0)'
		exit
	}
	local lblname
	local vars `words'
	if `k' > 1 {
		local lblname : word `k' of `words'
		local vars
		forvalues i = 1/`=`k' - 1' {
			local vars `vars' `: word `i' of `words''
		}
		if `"`lblname'"' == "." local lblname
	}
	local 0 `vars'
	syntax varlist
	* Every variable must take a value label before any is changed: a
	* string variable gets _label's refusal first.
	foreach v of local varlist {
		if substr("`: type `v''", 1, 3) == "str" _label values `v' `lblname'
	}
	if "`lblname'" == "" local opts
	foreach v of local varlist {
		_label values `v' `lblname' `opts'
	}
end
