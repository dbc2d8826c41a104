* Graphs in a dynamic document made into HTML by _dyndo: each dd_graph tag
* runs its graph export command and is replaced by the image text (an img
* element with height, width and alt; a Markdown image; the bare path), the
* files written; a tag inside a block that shows its commands is echoed
* plain; a failed export under nostop leaves the tag, its message and the
* return code, and the document goes on. This build lacks graph export: a
* program of that name hands the command to translate and records it.
global nexp 0
program graph
    gettoken sub 0 : 0
    global nexp = $nexp + 1
    global exp$nexp `"graph `sub'`0'"'
    syntax anything [, as(string) replace]
    translate @Graph `anything', `replace'
end
program rundoc
    quietly log using graphs.html, text replace nomsg
    _dyndo graphs.txt, nostop
    quietly log close
end
rundoc
type graphs.html
forvalues i = 1/$nexp {
    display `"${exp`i'}"'
}
confirm file Graph.svg
confirm file fig1.svg
confirm file fig2.png
confirm file fig1.png.svg
confirm file fig3.svg
