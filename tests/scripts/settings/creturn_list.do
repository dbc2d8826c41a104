* creturn list: every c() value by section; machine-dependent values are
* masked by creturn_list.sed
set linesize 120
creturn list
capture quietly creturn l
display _rc
* wrong subcommands
creturn lists
creturn
creturn list all
creturn List
