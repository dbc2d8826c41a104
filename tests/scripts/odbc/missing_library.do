* Without the driver manager every odbc command says so and fails; nothing
* is remembered, so each one tries again.
odbc list
odbc query testdb
display "still running"
