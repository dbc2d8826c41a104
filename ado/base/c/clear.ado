*! clear: the dataset in memory goes, with its variable and value labels,
*! label languages, characteristics and notes; the data count as unchanged
*! afterwards, as after use.
program clear
	version 15.1
	if `"`macval(0)'"' != "" {
		display as error `"clear takes nothing after it; `macval(0)' not allowed"'
		exit 198
	}
	_label drop _all
	* drop _all at version 15 empties the dataset and resets its change
	* flags without leaving r(k_drop) behind.
	version 15: drop _all
end
