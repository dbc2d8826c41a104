*! describe [varlist] [using filename] [, options]: the variables of the
*! dataset in memory, or of a dataset file, described by the built-in
*! _describe (the F2 key types describe).
program describe
	version 15.1
	* The line goes on as it arrived: expanded again, a macro reference in a
	* file name would run.
	_describe `macval(0)'
end
