* Names from the database and from the ODBC configuration reach the
* commands behind their links as themselves: a click types the command,
* so a $ or a backquote in a name must not start a macro reference.
quietly log using links.kmcl, replace
odbc query testdb
odbc query testdb, schema
odbc describe "a\$S_TIME"
odbc list
quietly log close
shell grep -o "{korva [^:]*:" links.kmcl
* Each link's command, typed as a click types it.
shell grep -o "{korva [^:]*:" links.kmcl | grep -v -e _36_ -e "desc [\"]\." | sed -e "s/^{korva /capture noisily /" -e "s/:\$//" > clicks.do
do clicks.do
list
display "`.__ODBC_INFO.TABLE[2]'"
