*! rename OLDNAME NEWNAME: a new name for one variable (from version 12 on;
*! older versions reach the built-in rename). The group forms, which name
*! several variables at once, are not available.
program rename
	version 12
	local n : word count `macval(0)'
	if `n' > 2 | regexm(`"`macval(0)'"', "[][()*?#,=-]") {
		display as error "group renames are not available; type rename oldname newname"
		exit 198
	}
	_rename `macval(0)'
end
