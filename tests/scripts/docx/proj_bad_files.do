* Project files that cannot be read fail with -1 and one line saying why
* (nothing on standard error, no stack trace), and the next project opens
* as before: groups nested deeper than 256 levels (one too many, or so many
* that a recursive reader would run out of stack), a parse error, another
* root, an unknown encoding, bytes of no character, a DOCTYPE (before the
* root or in it, which the parser fails on without a place), a file over
* 64 MB, a FIFO (never read), braces in the name shown as they are, and too
* many entries for the heap. The line stays one line of at most 400
* characters of reason when the parser quotes line ends and more. A file
* that is not there fails without a message. At the deepest level allowed
* the project opens, takes no group below it, and is saved and read again.
set java_heapmax 64m
set linesize 200
kavu
_proj_open("far.krpr", 0)
_proj_open("over.krpr", 0)
_proj_open("cut.krpr", 0)
_proj_open("other.krpr", 0)
_proj_open("encoding.krpr", 0)
_proj_open("bytes.krpr", 0)
_proj_open("quoted.krpr", 0)
_proj_open("outside.krpr", 0)
_proj_open("inner.krpr", 0)
_proj_open("huge.krpr", 0)
_proj_open("pipe.krpr", 0)
_proj_open("b{bf:old}.krpr", 0)
_proj_open("nosuch.krpr", 0)
h = _proj_open("edge.krpr", 0)
h >= 0, _proj_get_size(h), _proj_get_node_level(h, 256), _proj_get_node_type(h, 256), _proj_get_node_type(h, 257)
_proj_add_node(h, 256, "below", 1, "", -1, 0), _proj_add_node(h, 256, "b.do", 0, "b.do", -1, 1), _proj_add_node(h, 255, "beside", 1, "", -1, 0)
_proj_save(h, "edge2.krpr")
h2 = _proj_open("edge2.krpr", 0)
h2 >= 0, _proj_get_size(h2)
_proj_open("many.krpr", 0)
h3 = _proj_open("edge2.krpr", 0)
h3 >= 0, _proj_get_size(h3)
end
