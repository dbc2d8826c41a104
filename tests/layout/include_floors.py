#!/usr/bin/env python3
"""Checks that every #include of the kernel, the platform layer and the
desktop respects the floors written in floors.txt at the top of the tree: a
file includes its own area, the areas below its floor, and, on its own
floor, only the areas its floor's order line puts before it.  The few files
that reach every area may include only the headers their rule names, and the
folders an `only` rule names include, of the tree, only the areas it allows.

The directives are read as the compiler reads them: lines joined where they
end in a backslash, comments taken out, "..." and <...> alike (and #import
and #include_next), a path with "." or ".." in it made plain, a name whose
#define in the tree gives the path, and any file that a checked file
includes whatever its suffix (an .inl file, say).  A checked file may not
include a file of the tree outside the checked folders (bench/, tests/): it
stands on no floor.

Usage: include_floors.py [ROOT]   (ROOT defaults to the tree of this file)
Prints one line per include that breaks a rule, "file:line: ...", and exits
1 when there is any; 0 when every include keeps to its floor.

       include_floors.py --circles FOLDER [ROOT]
Measures the include circles among the rooms of FOLDER (a room is a file
with its namesakes of other suffixes: a header and its source): prints the
size of the largest strongly connected component and every one that spans
more than one subfolder of FOLDER, and exits 1 when there is such a one."""
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hh', '.hpp', '.hxx', '.h++', '.c', '.cc', '.cpp', '.cxx', '.c++',
                   '.inc', '.inl', '.ipp', '.tcc', '.tpp')
DIRECTIVE = re.compile(r'\s*#\s*(?:include|include_next|import)\b\s*(.*)')
OPERAND = re.compile(r'"([^"]+)"|<([^>]+)>|([A-Za-z_]\w*)')
DEFINE = re.compile(r'\s*#\s*define\s+([A-Za-z_]\w*)\s+("[^"]+"|<[^>]+>)\s*$')
# What may hide a directive's text or stretch it over lines: comments, line
# joins, and the literals inside which "/*" or "//" are no comment.
LEXEME = re.compile(r'''
    \\\n
  | /\*.*?\*/
  | //(?:\\\n|[^\n])*
  | (?<![A-Za-z0-9_])(?:u8|[uUL])?R"(?P<delim>[^()\\\s]{0,16})\(.*?\)(?P=delim)"
  | "(?:\\.|[^"\\\n])*"
  | (?<![A-Za-z0-9_])\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*
  | '(?:\\.|[^'\\\n])*'
''', re.S | re.X)
# Stands for a line end that the compiler joins or that a comment swallows:
# it keeps the count of physical lines.
HIDDEN_END = '\x01'


def read_rules(path):
    floors = {}     # area -> floor number
    order = {}      # area -> position in its floor's order line
    reach = []      # (file, allowed header base names)
    checked = []    # top folders whose files are checked
    only = []       # (folders, areas their files may include)
    for number, raw in enumerate(open(path, encoding='utf-8'), 1):
        line = raw.split('#', 1)[0].split()
        if not line:
            continue
        word = line[0]
        if word == 'check':
            checked.extend(line[1:])
        elif word == 'floor' and len(line) >= 3:
            for area in line[2:]:
                floors[area.rstrip('/')] = int(line[1])
        elif word == 'order' and len(line) >= 3:
            for position, area in enumerate(line[1:]):
                order[area.rstrip('/')] = position
        elif word == 'reach' and len(line) >= 3:
            reach.append((line[1], set(line[2:])))
        elif word == 'only' and ':' in line[2:-1]:
            at = line.index(':')
            only.append(([f.rstrip('/') for f in line[1:at]], [a.rstrip('/') for a in line[at + 1:]]))
        else:
            sys.exit(f'{path}:{number}: not a rule: {raw.strip()}')
    for area in order:
        if area not in floors:
            sys.exit(f'{path}: the order names {area}, which has no floor')
    return floors, order, reach, checked, only


def area_of(path, floors):
    best = None
    for area in floors:
        if (path == area or path.startswith(area + '/')) and (best is None or len(area) > len(best)):
            best = area
    return best


def within(path, folder):
    return path == folder or path.startswith(folder + '/')


def plain(lexeme):
    text = lexeme.group(0)
    if text[0] == '\\':
        return HIDDEN_END
    if text[0] == '/' and text[1] in '*/':
        return ' ' + HIDDEN_END * text.count('\n')
    return text.replace('\\\n', HIDDEN_END).replace('\n', HIDDEN_END)


def logical_lines(text):
    """The lines as the preprocessor sees them, each with the number of the
    physical line it starts on."""
    if '/*' in text or '\\\n' in text or 'R"' in text:
        text = LEXEME.sub(plain, text)
    number = 1
    for line in text.split('\n'):
        yield number, line.replace(HIDDEN_END, '')
        number += 1 + line.count(HIDDEN_END)


def directives(text):
    """(line, written path, angle) of each include, and the #defines of a
    path: (line, None, name) for an include through a macro."""
    found, defines = [], {}
    for number, line in logical_lines(text):
        if '#' not in line:
            continue
        m = DIRECTIVE.match(line)
        if m:
            operand = OPERAND.match(m.group(1))
            if operand:
                if operand.group(3):
                    found.append((number, None, operand.group(3)))
                else:
                    found.append((number, operand.group(1) or operand.group(2), operand.group(2) is not None))
            continue
        m = DEFINE.match(line)
        if m:
            defines.setdefault(m.group(1), []).append(m.group(2))
    return found, defines


def read_tree(root, checked):
    """The files of the checked folders (known), the directives of every
    source file among them and of every file they include (scanned), and the
    paths the tree's #defines give a macro name (macros)."""
    known = set()
    for top in checked:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                known.add(os.path.relpath(os.path.join(folder, name), root))
    pending = sorted(path for path in known if path.endswith(SOURCE_SUFFIXES))
    scanned = {}        # path -> its directives
    macros = {}         # macro name -> the paths its #defines give
    while pending:
        path = pending.pop()
        if path in scanned:
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as text:
            found, defines = directives(text.read())
        scanned[path] = found
        for name, values in defines.items():
            macros.setdefault(name, []).extend(values)
        # A file of the checked folders that an include names is read too,
        # whatever its suffix.
        for _, written, angle in found:
            if written is not None:
                for target in candidates(path, written, angle):
                    if target in known and target not in scanned:
                        pending.append(target)
    return known, scanned, macros


def included(path, found, macros, known):
    """The files of the tree that one directive of path names: the first
    place the compiler finds it, for each path a macro may stand for."""
    _, written, angle = found
    if written is None:
        paths = [(value[1:-1], value[0] == '<') for value in macros.get(angle, [])]
    else:
        paths = [(written, angle)]
    out = []
    for text, is_angle in paths:
        for place in candidates(path, text, is_angle):
            if place in known:
                out.append(place)
                break
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    floors, order, reach, checked, only = read_rules(os.path.join(root, 'floors.txt'))
    known, scanned, macros = read_tree(root, checked)

    faults = []
    for path in sorted(scanned):
        own = area_of(path, floors)
        if own is None:
            faults.append(f'{path}:1: the file lies in no area of floors.txt')
            continue
        reach_rule = next((allowed for name, allowed in reach if name == path), None)
        only_rule = next((allowed for folders, allowed in only if any(within(path, f) for f in folders)), None)
        for number, written, angle in scanned[path]:
            if written is None:
                # An include through a macro: the paths the tree's #defines
                # of that name give (a package's macro is not followed).
                paths = [(value[1:-1], value[0] == '<') for value in macros.get(angle, [])]
                via = f' through the macro {angle}'
            else:
                paths = [(written, angle)]
                via = ''
            for text, is_angle in paths:
                fault = judge(root, path, own, text, is_angle, known, floors, order, reach_rule, only_rule)
                if fault:
                    faults.append(f'{path}:{number}: {fault[0]}{via}{fault[1]}')
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} include(s) break the floors')
        return 1
    return 0


def candidates(path, written, angle):
    """Where the compiler looks for an include: beside the including file
    first (for "..." only), then from the top of the tree."""
    tops = [] if angle else [os.path.normpath(os.path.join(os.path.dirname(path), written))]
    return tops + [os.path.normpath(written)]


def judge(root, path, own, written, angle, known, floors, order, reach_rule, only_rule):
    """The fault of one include as (what is included, why), or None."""
    target = None
    for place in candidates(path, written, angle):
        if place in known:
            target = place
            break
        if not place.startswith('..') and os.path.isfile(os.path.join(root, place)):
            return (f'includes {place}', ', which lies outside the floors (no checked folder holds it)')
    if target is None:
        return None         # a header of a package or of the build folder
    if only_rule is not None and not any(within(target, a) for a in only_rule):
        return (f'includes {target}', '; this folder may include only ' + ', '.join(a + '/' for a in only_rule))
    other = area_of(target, floors)
    if other is None or other == own:
        return None
    if reach_rule is not None:
        if os.path.basename(target) not in reach_rule:
            return (f'includes {target}', '; this file may include only '
                    + ', '.join(sorted(reach_rule)) + ' of other areas')
        return None
    if floors[other] > floors[own]:
        return (f'includes {target}', f', of {other} on floor {floors[other]}, above {own} on floor {floors[own]}')
    if floors[other] == floors[own]:
        if own not in order or other not in order:
            return (f'includes {target}', f': {own} and {other} share floor {floors[own]} and no order '
                    'line sets which comes first')
        if order[other] > order[own]:
            return (f'includes {target}', f': on floor {floors[own]} {other} comes after {own}')
    return None


def room_of(path):
    """A room: a file with its namesakes of other suffixes (a header and its
    source), so that a source's includes count as its header's."""
    return os.path.splitext(path)[0]


def strong_components(rooms, edges):
    """The strongly connected components of the graph (Tarjan's, without
    recursion), each a sorted list."""
    index, low, on, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(rooms):
        if start in index:
            continue
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on.add(start)
        work = [(start, iter(sorted(edges.get(start, ()))))]
        while work:
            room, rest = work[-1]
            step = next(rest, None)
            if step is not None:
                if step not in index:
                    index[step] = low[step] = counter
                    counter += 1
                    stack.append(step)
                    on.add(step)
                    work.append((step, iter(sorted(edges.get(step, ())))))
                elif step in on:
                    low[room] = min(low[room], index[step])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[room])
            if low[room] == index[room]:
                component = []
                while True:
                    member = stack.pop()
                    on.discard(member)
                    component.append(member)
                    if member == room:
                        break
                found.append(sorted(component))
    return found


def circles(root, top):
    """The include circles among the rooms of top: prints the largest and
    each one that spans more than one folder of top (a folder is top's
    subfolder that holds the room, or top itself); 1 when there is any."""
    known, scanned, macros = read_tree(root, [top])
    rooms, edges = set(), {}
    for path, found in scanned.items():
        if not within(path, top):
            continue
        rooms.add(room_of(path))
        for directive in found:
            for target in included(path, directive, macros, known):
                if within(target, top) and room_of(target) != room_of(path):
                    edges.setdefault(room_of(path), set()).add(room_of(target))
                    rooms.add(room_of(target))

    def folder(room):
        parts = os.path.relpath(room, top).split(os.sep)
        return parts[0] if len(parts) > 1 else '.'

    components = strong_components(rooms, edges)
    largest = max(components, key=len, default=[])
    print(f'{len(rooms)} rooms in {top}/; the largest include circle: {len(largest)} room(s) in '
          f'{len({folder(r) for r in largest})} folder(s)')
    wide = [c for c in components if len({folder(r) for r in c}) > 1]
    for c in wide:
        print(f'{c[0]}: an include circle of {len(c)} rooms across the folders '
              + ', '.join(sorted({folder(r) for r in c})) + ': ' + ' '.join(c))
    return 1 if wide else 0


if __name__ == '__main__':
    if len(sys.argv) > 2 and sys.argv[1] == '--circles':
        sys.exit(circles(sys.argv[3] if len(sys.argv) > 3 else
                         os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                         sys.argv[2].rstrip('/')))
    sys.exit(main())
