* import haver: a database whole, SERIES@DB and (SERIES ...)@DB, entries of
* several databases joined on the time variable; fin() and fwithin() as
* the date range, tvar(), hmissing(), case() and aggmethod(); refusals
* leave the data in memory as they were
set haverdll "./libhaverstub.so"
import haver (ANN TENCHARNAM)@haverdb
_describe
list
display "`_dta[_TStvar]' `: char ann[Source]' `: variable label ann'"
import haver ANN@haverdb, case(upper) clear
kavu: kr_varname(1..kr_nvar())
* two databases: the second's years join the first's
import haver (TENCHARNAM BIG)@a/haverdb ANN@b/haverdb, clear hmissing(-1)
list
display "`: char tencharnam[DataType]' `: variable label big'"
* the date range, within it, the time variable's name, aggregation
import haver (GDPQ)@haverdb, fin(2000q1,2001q4) tvar(date) aggmethod(force) clear
list
import haver (GDPQ)@haverdb, fin(2000q1,) aggmethod(relaxed) clear
display _N " " %tq time[1]
import haver GDPQ@haverdb, fwithin(1990q1,2001q4) clear
display _N " " %tq time[1]
* a database whole
import haver emptydb, clear
* refusals
import haver (ANN)@haverdb
_datasignature
import haver (ANN)@haverdb, case(title) clear
import haver (ANN)@haverdb, aggmethod(sum) clear
import haver (ANN, clear
import haver ()@haverdb, clear
import haver ANN@, clear
import haver @haverdb, clear
import haver, clear
import haver ANN@haverdb (ANN)@a/haverdb, clear
import haver ANN@haverdb GDPQ@a/haverdb, clear
import haver NOSUCH@haverdb, clear
import haver ANN@nodb, clear
_datasignature
* A bare database name is looked for in the folder of set haverdir; a name
* with a folder is taken as it is. (filedb exists only in the folder hd.)
clear
mkdir hd
file open fh using hd/filedb, write
file close fh
import haver ANN@filedb, clear
set haverdir hd
import haver ANN@filedb, clear
display _N " " c(haverdir)
import haver ANN@filedb TENCHARNAM@hd/filedb, clear
display _N " " c(k)
import haver ANN@./filedb, clear
set haverdir
import haver ANN@filedb, clear
