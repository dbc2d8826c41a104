* _view and view: help topics, files, a topic without help (said, and its
* words searched for in the help index),
* the update page, the browser and the manuals.
set searchdefault local
_view help viewed_topic
_view viewed_topic.krhlp
_view notes.txt
_view view notes.txt
_view file x.kmcl
_view help nohelp
* Whatever the search default, a help topic is not looked for on the web.
set searchdefault all
_view help nohelp
set searchdefault local
view notes.txt
view help viewed_topic
_view update query, from("http://nohost.invalid")
* The browser gets the address as one argument; "-" in front is refused.
_view browse http://www.example.com/a page?q=1&r=2
sleep 150
_view browse -x
_view web
* Manuals of the installation's docs folder.
_view manpage R 12
sleep 150
_view mansection R regress
sleep 150
_view manpage g-2 45
_view manpage x 1
type opened.txt
