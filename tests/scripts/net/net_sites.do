* Browsing local folder sites: the site page with its links, folders and
* packages, net cd and net link, descriptions and the version rules.
local w `c(pwd)'
net query
net from `w'/nosuch
net from `w'/notoc
net from relative/folder
net from `w'/site1
* A description line of 300 characters is shown as its first 199.
net cd sub
net cd ..
net cd .
net cd .x
net link away
net cd ..
net link nowhere
net link far
net query
net describe mypkg
net d plain.
net describe a.b
net describe `w'/site2/old.pkg
net from `w'/site2
net from `w'/v4
net from `w'/v0
net from `w'/off
net query
net i mypkg
net in mypkg
net bogus
net describe
