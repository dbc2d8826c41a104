* A UTF-8 file that begins with a byte-order mark: the mark is not part of
* the first line, so a first field of digits is a number, and the first
* name has no label.
insheet using bom_head.csv
_describe
list
insheet using bom_data.csv, clear
_describe
list
* only the mark at the very start of the file is passed over
insheet using bom_blank.csv, clear
_describe
list
* Names from a header of other than ASCII letters are in lower case
* unless case is given.
insheet using upper.csv, clear
_describe
insheet using upper.csv, clear case
_describe
