* fileread(), filewrite(), fileexists() and filereaderror().
* a missing file: the error text holds 601
display fileread("nosuch.txt") " " filereaderror(fileread("nosuch.txt")) " " fileexists("nosuch.txt")
* a new file, then an existing one without replace (-602), with r = 3
* (still new-file mode), replaced (r = 1) and appended to (r = 2, the new
* length)
display filewrite("a.txt", "hello") " " filewrite("a.txt", "x") " " filewrite("a.txt", "x", 3) " " filewrite("a.txt", "x", .) " " fileread("a.txt")
display filewrite("a.txt", "bye", 1) " " fileread("a.txt") " " filewrite("a.txt", "!!", 2) " " fileread("a.txt") " " filewrite("b.txt", "new", 2) " " fileread("b.txt")
* an empty text creates or empties a file and gives 0; reading an empty
* file gives an empty text, not a binary value
display filewrite("e.txt", "") " " fileexists("e.txt") " [" fileread("e.txt") "] " _strisbinary(fileread("e.txt")) " " filewrite("a.txt", "", 1) " [" fileread("a.txt") "]"
* a file holding NUL bytes is written and read back whole, as binary
display filewrite("nul.bin", "a" + uchar(0) + "b" + uchar(0)) " " length(fileread("nul.bin")) " " tobytes(fileread("nul.bin")) " " _strisbinary(fileread("nul.bin"))
display _strisbinary(fileread("b.txt")) " " (fileread("b.txt") == "new") " " filewrite("c.txt", fileread("nul.bin")) " " tobytes(fileread("c.txt"))
* fileexists(): a directory is not a file; quotes are part of the name
display fileexists("a.txt") " " fileexists(".") " " fileexists("") " " fileexists(`""a.txt""')
* names in double quotes lose them when a file is opened
display fileread(`""b.txt""') " " filewrite(`""q.txt""', "q") " " fileexists("q.txt")
* a folder that does not exist, a web address
display filewrite("nofolder/x.txt", "a") " " filereaderror(fileread("nofolder/x.txt")) " " filewrite("http://example.com/x", "a")
* the error texts
display filereaderror("fileread() error 601") " " filereaderror("fileread() error ") " " filereaderror("abc") " " filereaderror("fileread() error 691x") " " filereaderror("fileread() error x1")
display filereaderror("fileread() error 1234567") " " filereaderror("FILEREAD() error 601") " " filereaderror(" fileread() error 601")
* what is no regular file has no size to be read whole by: a device
* (empty or endless) gives the read error 691, a folder is refused at
* the open with 603; each as filereaderror() decodes it
foreach f in /dev/null /dev/zero /dev/full . {
    display "`f': " filereaderror(fileread("`f'"))
}
