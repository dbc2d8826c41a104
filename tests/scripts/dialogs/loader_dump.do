* The listing of a parsed definition under _dialog's debug option, with an
* included file and every kind of block.
_dialog create tst, debug
* A release number of two digits after the point, and a definition with
* no pages, scripts, lists or programs.
_dialog create tst_v92, debug
