* Do-files with CR LF line ends, lone CR line ends and no final line end.
do crlf
do cr
do nonl
