*! tostring VARLIST, {generate(NEWVARLIST)|replace} [format() force]:
*! numeric variables turned into string variables holding the numbers'
*! texts. A variable whose texts would not read back as its values is left
*! as it is, with a note, unless force is given.
program tostring
	version 15.1
	syntax varlist [, Generate(string) Replace Format(string) Force]
	if ("`generate'" == "") == ("`replace'" == "") {
		display as error "must specify either generate() or replace option"
		exit 198
	}
	if "`format'" != "" {
		capture confirm numeric format `format'
		if _rc {
			display as error "format(`format') invalid; a numeric format is required"
			exit 198
		}
	}
	local nv : word count `varlist'
	if "`generate'" != "" {
		local ng : word count `generate'
		if `ng' != `nv' {
			display as error "generate() must name one new variable for each variable in the list"
			exit 198
		}
		local dups : list dups generate
		if "`dups'" != "" {
			display as error "generate(): `: word 1 of `dups'' named twice"
			exit 198
		}
		foreach g of local generate {
			confirm new variable `g'
		}
		local why no generate
	}
	else local why no replace
	forvalues k = 1/`nv' {
		local v : word `k' of `varlist'
		local type : type `v'
		if substr("`type'", 1, 3) == "str" {
			display as text "`v' already string; `why'"
			continue
		}
		* The texts tried, shortest first: a given format alone; floats at
		* their seven significant digits, then in full; doubles at 10, 16
		* and 17 significant digits (which read back as every double
		* does), then in full.
		if "`format'" != "" local tries `format'
		else if "`type'" == "float" local tries float %12.0g
		else if "`type'" == "double" local tries %12.0g %18.0g %24.17g %24.0g
		else local tries %12.0g
		tempvar s
		local ok 0
		foreach fmt of local tries {
			capture drop `s'
			if "`fmt'" == "float" {
				quietly generate str `s' = strtrim(string(cond(`v' == 0 | missing(`v'), `v',  ///
					round(`v', 10^(floor(log10(abs(`v'))) - 6))), "%12.0g"))
			}
			else quietly generate str `s' = strtrim(string(`v', "`fmt'"))
			* Each text must read back as the stored value (float values
			* compared at float precision), missing values included.
			if "`type'" == "float" quietly count if float(real(`s')) != `v'
			else quietly count if real(`s') != `v'
			if r(N) == 0 {
				local ok 1
				continue, break
			}
		}
		if !`ok' & "`force'" == "" {
			display as text "`v' cannot be converted reversibly; `why'"
			drop `s'
			continue
		}
		* The label comes with the dataset: Kavu copies it, so that no
		* text of it goes into a line.
		local lab : variable label `v'
		if "`generate'" != "" {
			local g : word `k' of `generate'
			_rename `s' `g'
			kavu: kr_varlabel("`g'", kr_local("lab"))
			display as text "`g' generated as " as result "`: type `g''"
			continue
		}
		* replace: the string copy takes the variable's place, name, label
		* and characteristics.
		move `s' `v'
		char rename `v' `s', replace
		drop `v'
		_rename `s' `v'
		kavu: kr_varlabel("`v'", kr_local("lab"))
		display as text "`v' was " as result "`type'" as text " now " as result "`: type `v''"
	}
end
