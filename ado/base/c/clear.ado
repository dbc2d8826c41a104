*! clear: the dataset in memory goes, with its variable and value labels,
*! label languages, characteristics and notes; the data count as unchanged
*! afterwards, as after use.
*! clear all: the dataset and everything else held in memory go as well:
*! matrices, scalars, the programs defined or loaded (those running stay
*! until they end), the stored and held results, class objects and kept
*! graphs, and every object of Kavu, its functions and globals.
*! clear matrix: only the matrices go; clear kavu: only Kavu's objects go
*! (the two that set maxvar asks for before it reallocates).
program clear
	version 15.1
	local all 0
	if `"`macval(0)'"' == "all" {
		local all 1
	}
	else if `"`macval(0)'"' == "matrix" {
		matrix drop _all
		exit
	}
	else if `"`macval(0)'"' == "kavu" {
		kavu: kavu clear
		exit
	}
	else if `"`macval(0)'"' != "" {
		display as error `"clear takes nothing after it; `macval(0)' not allowed"'
		exit 198
	}
	* Kavu goes first: while a SEM Builder is open, whose model lives in
	* Kavu objects, kavu clear refuses, and so clear all stops before it
	* has cleared anything.
	if `all' {
		kavu: kavu clear
	}
	_label drop _all
	* drop _all at version 15 empties the dataset and resets its change
	* flags without leaving r(k_drop) behind.
	version 15: drop _all
	if `all' {
		matrix drop _all
		scalar drop _all
		discard
		program drop _all
	}
end
