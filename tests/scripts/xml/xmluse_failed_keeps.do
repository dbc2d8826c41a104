* xmluse: the number of observations is the count of o elements, which
* must equal the header's nobs; nothing is allocated for a count the file
* does not hold; and a failed load leaves the dataset in memory as it was.
program mkxml
  * mkxml FILE NOBS ROWS: a dataset XML file whose header says NOBS and
  * which holds ROWS observations of x (double) and z (str5)
  args f nobs rows
  file open fx using `f', write text replace
  file write fx `"<?xml version="1.0" encoding="US-ASCII" standalone="yes"?>"' _n "<dta>" _n
  file write fx "<header><ds_format>113</ds_format><byteorder>LOHI</byteorder><filetype>1</filetype>"
  file write fx "<nvar>2</nvar><nobs>`nobs'</nobs><data_label>From XML</data_label>"
  file write fx "<time_stamp>1 Jan 2020 10:00</time_stamp></header>" _n
  file write fx "<descriptors><typelist><type varname='x'>double</type><type varname='z'>str5</type></typelist>"
  file write fx "<varlist><variable varname='x'/><variable varname='z'/></varlist><srtlist></srtlist>"
  file write fx "<fmtlist></fmtlist><lbllist><lblname varname='x'>xl</lblname></lbllist></descriptors>" _n
  file write fx "<variable_labels><vlabel varname='x'>The x</vlabel></variable_labels>"
  file write fx "<expansion><char name='from' vname='_dta'>xml</char></expansion>" _n "<data>"
  forvalues i = 1/`rows' {
    file write fx "<o><v>`i'</v><v>r`i'</v></o>"
  }
  file write fx "</data>" _n "<value_labels><vallab name='xl'><label value='1'>uno</label></vallab></value_labels>" _n
  file write fx "</dta>" _n
  file close fx
end
mkxml three.xml 3 3
mkxml claim.xml 10000000 3
mkxml huge.xml 2000000000 3
mkxml more.xml 3 4
* the dataset in memory, changed since it was saved
set obs 2
generate a = _n
_label define al 1 "one"
_label values a al
char _dta[note1] "kept"
_label data "In memory"
save f
replace a = 5 in 2
_datasignature
local sig "`r(datasignature)'"
* refused without clear
xmluse three
* counts that differ from the rows present, a missing file, a wrong doctype
xmluse claim, clear
xmluse huge, clear
xmluse more, clear
xmluse nosuch, clear
xmluse three, clear doctype(excel)
_datasignature
assert "`r(datasignature)'" == "`sig'"
_describe
_label list
char list
display c(changed) " $S_FN"
* a file whose count is right replaces the data
xmluse three, clear
list
_label list
char list
display c(changed) " $S_FN"
* variables without observations: the loaded ones are added after them, and
* a failed load leaves them and the value labels as they were
drop _all
_label drop _all
set obs 1
generate k = 1
drop in 1
_label define al 1 "one"
xmluse claim
_describe
_label list
xmluse three
_describe
_label list
