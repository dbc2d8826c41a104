*! The matrix subcommands that the kernel hands over: "matrix list" from
*! version 11 on, which prints what the built-in listing prints, and the
*! words the kernel does not know, which are refused.
program _matrix_cmds
	version 15.1
	gettoken sub 0 : 0
	local n = length(`"`sub'"')
	if `n' >= 1 & `"`sub'"' == substr("list", 1, `n') {
		version 10: matrix list `0'
		exit
	}
	if `"`sub'"' == "" {
		display as error "matrix subcommand required"
		exit 198
	}
	display as error `"unknown matrix subcommand `sub'"'
	exit 198
end
