s/^\(    Last check for updates:  \)[0-9][0-9] [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9]$/\1DATE/
s/(as of [0-9][0-9] [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9])/(as of DATE)/
