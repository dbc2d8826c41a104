* import excel of a workbook that openpyxl wrote: names and labels from the
* header row, integers as long, fractions as double, text, dates under the
* built-in date format as days and under a custom date-time format as
* milliseconds, blank cells missing; every value compared with the values
* computed in Python when the workbook was written; true and false as 1
* and 0
import excel "people.xlsx", firstrow
_describe
list, noobs
format when %tc
list day when, noobs
quietly do people_expect.do
kavu: kr_data(., ("id", "Amount", "day", "when", "ok")) == E
kavu: kr_sdata(., "Fullname") == ES
display "`: variable label Fullname'|`: variable label Amount'|`: variable label id'"
* case() of the names from the header row
import excel "people.xlsx", firstrow case(upper) clear
kavu: kr_varname(1..kr_nvar())
import excel "people.xlsx", firstrow case(lower) clear
kavu: kr_varname(1..kr_nvar())
* without firstrow the header is data: every column holds text
import excel "people.xlsx", clear
_describe
list A B, noobs
* Date-times a hair short of or past their second: the second written, the
* numeric read's, and the text read's with allstring and without firstrow
* (the header makes the column text) are one text
quietly do stamps_expect.do
quietly import excel "stamps.xlsx", firstrow clear
forvalues i = 1/7 {
  local num`i' = string(when[`i'], "%tc")
}
quietly import excel "stamps.xlsx", firstrow allstring clear
forvalues i = 1/7 {
  local all`i' = when[`i']
}
quietly import excel "stamps.xlsx", clear
forvalues i = 1/7 {
  local txt`i' = A[`i' + 1]
  display "${want`i'}|`num`i''|`all`i''|`txt`i''"
}
