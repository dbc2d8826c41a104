*! saveold FILE [, replace version(#)]: the dataset saved in the format an
*! earlier release reads: version 13 (the default) in format 117, versions
*! 12 and 11 in format 115. Older versions ask save for their formats,
*! which it refuses.
program saveold
	version 15.1
	gettoken file 0 : 0, parse(" ,")
	if `"`file'"' == "" | `"`file'"' == "," {
		display as error "file name required"
		exit 198
	}
	syntax [, REPLACE VERsion(integer 13)]
	if `version' > 13 {
		display as error "version(`version') not allowed; saveold writes the formats of versions 11 to 13"
		exit 198
	}
	if `version' == 13 local format 117
	else if `version' >= 11 local format 115
	else if `version' == 10 local format 114
	else if `version' >= 8 local format 113
	else if `version' == 7 local format 110
	else local format 108
	save `"`file'"', `replace' dtaformat(`format')
end
