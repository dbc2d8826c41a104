*! order VARLIST [, first last before(VARNAME) after(VARNAME)]: the listed
*! variables moved, in the order given, to the front (first, the default),
*! to the end (last), or in front of or behind another variable.
program order
	version 15.1
	syntax varlist [, First Last Before(varname) After(varname)]
	local n : word count `first' `last' `before' `after'
	if `n' > 1 {
		display as error "only one of first, last, before(), and after() is allowed"
		exit 198
	}
	local list : list uniq varlist
	local anchor `before'`after'
	if "`anchor'" != "" {
		if `: list anchor in list' {
			display as error "variable `anchor' is in the list and cannot be its place"
			exit 198
		}
	}
	if "`last'`anchor'" == "" {
		_order `list'
		exit
	}
	local 0 _all
	syntax varlist
	local rest : list varlist - list
	if "`last'" != "" {
		local new `rest' `list'
	}
	else {
		local new
		foreach v of local rest {
			if "`v'" == "`anchor'" & "`before'" != "" local new `new' `list' `v'
			else if "`v'" == "`anchor'" local new `new' `v' `list'
			else local new `new' `v'
		}
	}
	_order `new'
end
