* Definitions the loader refuses, with their return codes and, where the
* loader has one, its message.
* VERSION must come first; the reason is told only under debug.
_dialog create le_first
set debug on
_dialog create le_first
* Release numbers of a shape or value the loader does not know.
_dialog create le_v152
_dialog create le_v14123
_dialog create le_vnone
set debug off
_dialog create le_v152
* Operating systems: none of them for this host, and a word that is none.
_dialog create le_mac
_dialog create le_linux
* POSITION is required, and allowed once, as each bar button is.
_dialog create le_nopos
_dialog create le_pos2
set debug on
_dialog create le_pos2
set debug off
_dialog create le_ok2
* Text after a block header's name, and a statement that does not exist.
_dialog create le_hdr
_dialog create le_word
* Limits: pages, the length of a script line, controls on a page.
_dialog create le_pages
_dialog create le_long
_dialog create le_ctls
* INCLUDE inside a page adds to it; ten files may be open at once.
_dialog create le_incpage, debug
_dialog create le_chain
_dialog create le_incmiss
_dialog create le_incname
_dialog create le_nosuch
* Control statements and their options.
_dialog create le_strnum
_dialog create le_allowcat
_dialog create le_align
_dialog create le_max
_dialog create le_ddl
_dialog create le_exp
_dialog create le_pos
_dialog create le_ctl
