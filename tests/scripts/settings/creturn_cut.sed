/c(httpproxyhost)\|^\. \|^> \|^r(/!d
