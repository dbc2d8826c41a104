* xmluse of spreadsheet XML files: the first worksheet with rows (or the
* one named), a cell range, the names row, column types from the first
* data row, dates, ss:Index gaps, and what ends a load.
xmluse two, firstrow
list
_describe
xmluse two, firstrow sheet("Second") clear
list
xmluse two, sheet("Nothing") clear
display _N " " c(k)
* a range: B2:C4 with the names row
xmluse two, firstrow cells(B2:C4) clear
list
_describe
xmluse two, cells(A2:C3) clear
list
xmluse two, firstrow cells(A1:E9) clear
display _N " " c(k)
foreach r in C1:A5 A0:B2 A1 zz {
    capture noisily xmluse two, cells(`r') clear
}
* DateTime cells as dates, or as strings
xmluse two, firstrow sheet(First) datestring clear
list when
xmluse two, firstrow sheet(First) nocompress clear
_describe
* inconsistent types
xmluse mixed, clear
xmluse mixed, clear missing
list
xmluse mixed, clear allstring
list
* ss:Index gaps, names, other types
xmluse index, clear
list
xmluse names, firstrow clear
xmluse badname, firstrow clear
list
xmluse types, clear
list
_describe
xmluse nodata, clear
list
* what has no place in the dataset, or no needed attribute
xmluse understated, clear
xmluse widerow, clear
xmluse norowcount, clear
xmluse notype, clear
xmluse nosheetname, clear
xmluse noworksheet, clear
xmluse ssdata, clear
xmluse ssdata, clear allstring
list
