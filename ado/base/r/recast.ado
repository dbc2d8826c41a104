*! recast TYPE VARLIST [, force]: each variable of the list changed to the
*! storage type TYPE in place. Without force a variable whose values the
*! new type cannot hold exactly is left as it is, with a note.
program recast
	version 15.1
	gettoken type 0 : 0, parse(" ,")
	if !regexm(`"`type'"', "^(byte|int|long|float|double|strL|str[1-9][0-9]*)$") {
		if `"`type'"' == "" | `"`type'"' == "," {
			display as error "storage type required"
		}
		else display as error `"`type' invalid storage type"'
		exit 198
	}
	if regexm("`type'", "^str([0-9]+)$") {
		if real(regexs(1)) > 2045 {
			display as error "`type' invalid storage type"
			exit 198
		}
	}
	syntax varlist [, Force]
	local tostr = substr("`type'", 1, 3) == "str"
	* Every variable must be of the new type's kind before anything changes.
	foreach v of local varlist {
		local isstr = substr("`: type `v''", 1, 3) == "str"
		if `isstr' != `tostr' {
			display as error "`v': type mismatch; " cond(`tostr', "numeric", "string") " variable cannot be recast to `type'"
			exit 109
		}
	}
	foreach v of local varlist {
		if "`: type `v''" == "`type'" continue
		if "`force'" == "" {
			tempvar copy
			quietly generate `type' `copy' = `v'
			quietly count if `copy' != `v'
			local changed = r(N)
			drop `copy'
			if `changed' {
				display as text "`v':  " as result `changed' as text  ///
				    plural(`changed', " value") " would be changed; not changed"
				continue
			}
		}
		_recast `type' `v'
	}
end
