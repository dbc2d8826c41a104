* Data sources, tables and columns, each name a link to the next step.
shell sqlite3 test.db "CREATE TABLE orders (id INTEGER, \"Order Date\" DATE, price REAL, column_name_of_thirty_three_chars INTEGER)"
shell sqlite3 test.db "CREATE TABLE customers (id INTEGER, name VARCHAR(40))"
* A name of 35 columns or more runs into its description; braces in a
* name are shown as typed.
odbc list
* The labels kept for the ODBC dialog's list: a heading, then each source.
display "`.__ODBC_INFO.DSLABEL[1]'"
display "`.__ODBC_INFO.DSLABEL[2]'"
odbc query testdb
odbc query testdb, schema
* With no word, the data source of the last query.
odbc query
odbc describe orders
odbc describe customers, dsn(testdb)
* A connection text instead of a data source name: names without links.
odbc query, connectionstring("DSN=testdb")
odbc describe orders, connectionstring("DSN=testdb")
odbc query
* The links behind the names, and the escaped braces.
quietly log using links.kmcl, replace
odbc list
odbc query testdb
odbc query testdb, schema
odbc describe orders
quietly log close
shell grep -e korva -e "c -(" links.kmcl
