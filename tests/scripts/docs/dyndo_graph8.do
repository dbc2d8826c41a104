* A dynamic document whose dd_graph tags follow a graph drawn by graph7:
* graph export writes the image files (the PNG after the command that drew
* the graph, and one for each tag) and the document links them
program rundoc
    quietly log using graphs.html, text replace nomsg
    _dyndo graphs.txt
    quietly log close
end
rundoc
type graphs.html
shell /usr/bin/python3 -c "import struct; [print(f, open(f, 'rb').read(4)[1:4].decode(), *struct.unpack('>II', open(f, 'rb').read(24)[16:24])) for f in ('Graph.png', 'fig1.png')]"
shell rsvg-convert fig2.svg -o fig2_rendered.png && echo rendered
