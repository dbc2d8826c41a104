* dir lists a folder's entries in byte order of their names with their
* sizes and times; erase deletes one file.
shell mkdir -p folder/inner && printf abc > folder/small.txt && truncate -s 10238976 folder/big.bin && truncate -s 10238975 folder/under.bin && truncate -s 10485760000 folder/huge.bin && printf x > folder/nineteen_bytes_name && printf y > folder/B.txt
shell touch -d "2020-03-04 05:06" folder/* && touch -d "2019-12-31 23:59" folder/inner
dir folder
ls folder/
dir folder, wide
dir folder/*.txt
dir "folder/s*"
dir folder/*.nothing
dir nofolder
dir folder, foo
* erase
erase folder/small.txt
dir folder/*.txt
erase folder/small.txt
rm "folder/B.txt"
erase folder/inner
erase http://www.example.com/x.txt
erase
erase folder/big.bin, now
