* xmluse of the dataset XML form: what the elements set, what is refused
* (the form error, the dataset cleared), and the checks of everything the
* file names: types, names, formats, places of observations and values.
xmluse good
list
* observations in memory need clear
xmluse good
xmluse good, clear
_describe
* the document type
xmluse good, doctype(excel) clear
_describe
xmluse good, doctype(dta) clear
xmluse good, doctype(xls) clear
xmluse neither, clear
xmluse both, clear
xmluse good, clear firstrow sheet(a) cells(A1:B2)
xmluse nosuchfile, clear
* nobs
xmluse emptynobs, clear
xmluse nonobs, clear
xmluse zero, clear
display _N " " c(k)
xmluse negative, clear
xmluse toomany, clear
xmluse nolabel, clear
* positions by varname, values and the storage types
xmluse positions, clear
list
xmluse values, clear
list
xmluse bytes, clear
list
* value labels: a set already defined is skipped, a value repeated keeps
* its first text, values are truncated to integers
drop _all
_label drop _all
_label define pre 9 "nine"
xmluse vlabs
_label list
* types and names
xmluse bytetype, clear
xmluse notype, clear
xmluse str3000, clear
xmluse strminus, clear
xmluse str0, clear
xmluse strL, clear
xmluse badname, clear
xmluse noattr, clear
_describe
* what the file names must exist and be valid
xmluse extraobs, clear
xmluse extrav, clear
xmluse novar, clear
xmluse badfmt, clear
xmluse strfmt, clear
xmluse goodfmt, clear
_describe
xmluse badlabname, clear
xmluse badvallab, clear
xmluse badchar, clear
xmluse badowner, clear
xmluse goodchar, clear
char list
* broken files
xmluse cut, clear
_describe
xmluse nulref, clear
xmluse deep, clear
