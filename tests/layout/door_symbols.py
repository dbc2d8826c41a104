#!/usr/bin/env python3
"""Checks at link level that the desktop's folders behind the door reach the
kernel only through it: every kernel symbol that an object of such a folder
leaves undefined is defined by an object of kernel/host/ (the door's
implementation) or of platform/, and none of them is a variable of the
kernel or the platform layer.

The folders come from the `only` rules of floors.txt whose allowed list
names the door's headers (include/korva/host); the objects from the build
folder, where each object's path below its target's folder (.../NAME.dir/)
is the path of its source in the tree.

Usage: door_symbols.py ROOT BUILD [--list FOLDER...]
Without --list: prints one line per use that goes round the door,
"source: ...", and exits 1 when there is any; 0 when there is none.
With --list: prints, for the folders named (a folder, or ui for all of the
desktop), the kernel symbols their objects use, each with the kernel
object defining it and D for a variable, then the totals."""
import os
import subprocess
import sys

DOOR_HEADERS = 'include/korva/host'
DOOR_OBJECTS = ('kernel/host/', 'platform/')
KERNEL_OBJECTS = ('kernel/', 'platform/')
# nm's letters of a strong definition: code, and the kinds of data.
CODE = set('T')
DATA = set('BDRGSC')


def door_folders(root):
    folders = []
    for raw in open(os.path.join(root, 'floors.txt'), encoding='utf-8'):
        line = raw.split('#', 1)[0].split()
        if len(line) >= 4 and line[0] == 'only' and ':' in line:
            at = line.index(':')
            if DOOR_HEADERS in line[at + 1:]:
                folders.extend(f.rstrip('/') for f in line[1:at])
    return folders


def objects(build):
    """(source path in the tree, object path) for every object of the build."""
    found = []
    for folder, _, names in os.walk(os.path.join(build, 'CMakeFiles')):
        for name in names:
            if not name.endswith('.o'):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, build).split(os.sep)
            at = next((i for i, part in enumerate(rel) if part.endswith('.dir')), None)
            if at is None:
                continue
            source = '/'.join(rel[at + 1:])[:-2]
            found.append((source, full))
    return found


def nm(paths, flag):
    """{object path: [(letter, mangled name)]} for the objects."""
    table = {p: [] for p in paths}
    paths = list(paths)
    for start in range(0, len(paths), 400):
        chunk = paths[start:start + 400]
        done = subprocess.run(['nm', '-A', flag] + chunk, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f'nm failed: {done.stderr.strip()}')
        for line in done.stdout.splitlines():
            # "path:   U name" or "path:0000000000000000 T name"
            head, _, rest = line.partition(': ') if ': ' in line else line.partition(':')
            parts = rest.split()
            if len(parts) >= 2 and head in table:
                table[head].append((parts[-2], parts[-1]))
    return table


def demangle(names):
    if not names:
        return {}
    done = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True)
    plain = done.stdout.splitlines()
    return dict(zip(names, plain)) if len(plain) == len(names) else {n: n for n in names}


def inside(source, folders):
    return any(source == f or source.startswith(f + '/') for f in folders)


def uses(build, folders):
    """[(ui source, symbol, defining kernel sources, is data)] for the folders."""
    all_objects = objects(build)
    kernel = [(s, o) for s, o in all_objects if s.startswith(KERNEL_OBJECTS)]
    desktop = [(s, o) for s, o in all_objects if s.startswith('ui/')]
    subjects = [(s, o) for s, o in desktop if inside(s, folders)]
    defined = nm([o for _, o in kernel], '--defined-only')
    strong = {}         # symbol -> (set of kernel sources, is data)
    for source, obj in kernel:
        for letter, name in defined[obj]:
            if letter in CODE or letter in DATA:
                where, data = strong.get(name, (set(), False))
                where.add(source)
                strong[name] = (where, data or letter in DATA)
    # A symbol the desktop defines itself is not the kernel's.
    own = set()
    for _, names in nm([o for _, o in desktop], '--defined-only').items():
        own.update(name for _, name in names)
    found = []
    undefined = nm([o for _, o in subjects], '--undefined-only')
    for source, obj in subjects:
        for _, name in undefined[obj]:
            if name in strong and name not in own:
                where, data = strong[name]
                found.append((source, name, sorted(where), data))
    return found


def check(root, build):
    folders = door_folders(root)
    if not folders:
        print(f'floors.txt names no folder behind {DOOR_HEADERS}: nothing to check')
        return 0
    found = uses(build, folders)
    names = demangle(sorted({name for _, name, _, _ in found}))
    faults = []
    for source, name, where, data in found:
        plain = names.get(name, name)
        if data:
            faults.append(f'{source}: names the variable {plain} of {", ".join(where)}; '
                          f'the desktop reaches kernel state only through calls of {DOOR_HEADERS}/')
        elif not any(w.startswith(DOOR_OBJECTS) for w in where):
            faults.append(f'{source}: calls {plain}, defined by {", ".join(where)}; '
                          f'the desktop calls the kernel only through {DOOR_HEADERS}/')
    for fault in sorted(set(faults)):
        print(fault)
    if faults:
        print(f'{len(set(faults))} use(s) of the kernel go round the door of {", ".join(folders)}')
        return 1
    return 0


def listing(build, folders):
    found = uses(build, folders)
    names = demangle(sorted({name for _, name, _, _ in found}))
    symbols = {}
    for source, name, where, data in found:
        symbols.setdefault(name, (where, data))
    for name, (where, data) in sorted(symbols.items(), key=lambda item: names.get(item[0], item[0])):
        print(f'{"D" if data else " "} {names.get(name, name)}  [{", ".join(where)}]')
    outside = {n for n, (w, _) in symbols.items() if not any(x.startswith(DOOR_OBJECTS) for x in w)}
    print(f'{len(symbols)} kernel symbols used, {sum(1 for _, d in symbols.values() if d)} of them variables; '
          f'{len(outside)} defined outside kernel/host/ and platform/, '
          f'in {len({x for n in outside for x in symbols[n][0]})} kernel objects')
    return 0


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    root, build = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3 and sys.argv[3] == '--list':
        return listing(build, [f.rstrip('/') for f in sys.argv[4:]] or ['ui'])
    return check(root, build)


if __name__ == '__main__':
    sys.exit(main())
