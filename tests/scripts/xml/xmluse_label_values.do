* Value-label values in the dataset XML form: a whole number of the long
* range is a value (an extended missing value by its code, 2147483622 for
* .a); "." (2147483621) carries no label and is passed over. A fraction, a
* number beyond the range or a text that is no number cannot carry a label:
* the load ends with 610 and the dataset is cleared, as for the other bad
* values of the form.
local head `"<?xml version="1.0" encoding="US-ASCII" standalone="yes"?><dta><header><ds_format>113</ds_format><byteorder>LOHI</byteorder><filetype>1</filetype><nvar>1</nvar><nobs>1</nobs><data_label></data_label><time_stamp></time_stamp></header><descriptors><typelist><type varname='y'>byte</type></typelist><varlist><variable varname='y'/></varlist><srtlist></srtlist><fmtlist></fmtlist><lbllist><lblname varname='y'>yl</lblname></lbllist></descriptors><variable_labels></variable_labels><expansion></expansion><data><o><v>1</v></o></data><value_labels><vallab name='yl'><label value='"'
local tail `"'>v</label><label value='3'>three</label></vallab></value_labels></dta>"'
foreach v in 7 -7 2147483622 2147483621 " 8 " 1.5 -0.5 1e300 -1e300 2147483648 abc 5x "" nan {
    quietly _label drop _all
    quietly drop _all
    local w = filewrite("v.xml", `"`head'`v'`tail'"', 1)
    capture noisily xmluse v.xml, clear
    display `"[`v'] rc "' _rc ", " _N " obs, " c(k) " vars"
    capture noisily _label list yl
}
