#!/usr/bin/env python3
"""Checks that every quoted #include of the kernel, the platform layer and
the desktop respects the floors written in floors.txt at the top of the
tree: a file includes its own area, the areas below its floor, and, on its
own floor, only the areas its floor's order line puts before it.  The few
files that reach every area may include only the headers their rule names,
and the folders an `only` rule names include, of the tree, only the areas
it allows.

Usage: include_floors.py [ROOT]   (ROOT defaults to the tree of this file)
Prints one line per include that breaks a rule, "file:line: ...", and exits
1 when there is any; 0 when every include keeps to its floor."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = ('.h', '.hpp', '.c', '.cpp', '.cc', '.inc')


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


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    floors, order, reach, checked, only = read_rules(os.path.join(root, 'floors.txt'))
    files = []
    for top in checked:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(folder, name), root))
    known = set(files)
    faults = []
    for path in sorted(files):
        own = area_of(path, floors)
        if own is None:
            faults.append(f'{path}:1: the file lies in no area of floors.txt')
            continue
        reach_rule = next((allowed for name, allowed in reach if name == path), None)
        only_rule = next((allowed for folders, allowed in only if any(within(path, f) for f in folders)), None)
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                written = m.group(1)
                target = next((t for t in (written, os.path.normpath(os.path.join(os.path.dirname(path), written)))
                               if t in known), None)
                if target is None:
                    continue        # a header of a package or of the build folder
                if only_rule is not None and not any(within(target, a) for a in only_rule):
                    faults.append(f'{path}:{number}: includes {target}; this folder may include only '
                                  + ', '.join(a + '/' for a in only_rule))
                    continue
                other = area_of(target, floors)
                if other is None or other == own:
                    continue
                if reach_rule is not None:
                    if os.path.basename(target) not in reach_rule:
                        faults.append(f'{path}:{number}: includes {target}; this file may include only '
                                      + ', '.join(sorted(reach_rule)) + ' of other areas')
                    continue
                if floors[other] > floors[own]:
                    faults.append(f'{path}:{number}: includes {target}, of {other} on floor {floors[other]}, '
                                  f'above {own} on floor {floors[own]}')
                elif floors[other] == floors[own]:
                    if own not in order or other not in order:
                        faults.append(f'{path}:{number}: includes {target}: {own} and {other} share floor '
                                      f'{floors[own]} and no order line sets which comes first')
                    elif order[other] > order[own]:
                        faults.append(f'{path}:{number}: includes {target}: on floor {floors[own]} {other} '
                                      f'comes after {own}')
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} include(s) break the floors')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
