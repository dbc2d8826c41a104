#!/usr/bin/env python3
"""Runs the link of one floor's program (an area's archive taken whole, with
the areas below it) and, when the link fails on names the area uses but
nothing at or below it defines, says which: each name with the file that
uses it and the area that defines it.

Usage: floor_link.py --area AREA --rules FLOORS.TXT --root DIR
                     [AREA=ARCHIVE ...] -- LINK COMMAND...
The link's own output is passed on whole; the summary follows it."""
import argparse
import os
import re
import subprocess
import sys

# GNU ld and gold write "...: undefined reference to `name'", lld
# "error: undefined symbol: name" with ">>> referenced by" lines after it.
UNDEFINED = re.compile(r"undefined reference to [`'](.+)'\s*$")
LLD_UNDEFINED = re.compile(r'undefined symbol: (.+?)\s*$')
LLD_REFERENCED = re.compile(r'>>> referenced by .*?\((.+?)(?::\d+)?\)\s*$|>>> referenced by (\S+?)(?::\d+)?\s*$')
# "libx.a(member.o)": the archive and the member that uses the name.
MEMBER = re.compile(r'([^\s()]+\.a)\(([^()]+\.o)\)')


def floors_of(rules):
    floor = {}
    for raw in open(rules, encoding='utf-8'):
        words = raw.split('#', 1)[0].split()
        if len(words) >= 3 and words[0] == 'floor':
            for area in words[2:]:
                floor[area.rstrip('/')] = words[1]
    return floor


def area_of(path, floors):
    best = None
    for area in floors:
        if path.startswith(area + '/') and (best is None or len(area) > len(best)):
            best = area
    return best


def defined_in(archives, names):
    """The area whose archive defines each name (the names as the linker
    writes them, demangled)."""
    found = {}
    for area, path in archives:
        if not os.path.exists(path):
            continue
        out = subprocess.run(['nm', '-C', '--defined-only', path], capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split(' ', 2)
            if len(parts) == 3 and parts[1] not in 'Uw' and parts[2] in names:
                found.setdefault(parts[2], area)
    return found


def main(argv):
    split = argv.index('--')
    parser = argparse.ArgumentParser()
    parser.add_argument('--area', required=True)
    parser.add_argument('--rules', required=True)
    parser.add_argument('--root', required=True)
    parser.add_argument('archives', nargs='*', help='AREA=ARCHIVE of every area')
    opts = parser.parse_args(argv[:split])
    command = argv[split + 1:]
    area, root = opts.area, opts.root
    archives = [tuple(item.split('=', 1)) for item in opts.archives]

    done = subprocess.run(command, capture_output=True, text=True)
    sys.stdout.write(done.stdout)
    sys.stderr.write(done.stderr)
    if done.returncode == 0:
        return 0

    floor = floors_of(opts.rules)
    by_archive = {os.path.basename(path): name for name, path in archives}
    sources = {}

    def source_of(archive, member):
        """The source path of an archive's member ("kmcl_capture.cpp.o" of
        the output area's archive: kernel/output/kmcl/kmcl_capture.cpp)."""
        owner = by_archive.get(os.path.basename(archive))
        name = member[:-2] if member.endswith('.o') else member
        if owner is None:
            return name
        if (owner, name) not in sources:
            found = []
            for folder, _, names in os.walk(os.path.join(root, owner)):
                path = os.path.relpath(os.path.join(folder, name), root)
                if name in names and area_of(path, floor) == owner:
                    found.append(path)
            sources[(owner, name)] = ' or '.join(sorted(found)) if found else f'{owner}/.../{name}'
        return sources[(owner, name)]

    uses = {}           # name -> files that use it
    user = None         # the member the linker last named
    pending = None      # lld: the name whose ">>> referenced by" lines follow
    for line in (done.stdout + done.stderr).splitlines():
        m = MEMBER.search(line)
        if m:
            user = source_of(m.group(1), m.group(2))
        m = UNDEFINED.search(line)
        if m:
            uses.setdefault(m.group(1), set()).add(user or '?')
            continue
        m = LLD_UNDEFINED.search(line)
        if m:
            pending = m.group(1)
            uses.setdefault(pending, set())
            continue
        m = LLD_REFERENCED.search(line)
        if m and pending:
            uses[pending].add(m.group(1) or m.group(2))
    if not uses:
        return done.returncode

    owners = defined_in([a for a in archives if a[0] != area], set(uses))

    def floor_name(name):
        return f'{name} (floor {floor[name]})' if name in floor else name

    grouped = {}        # (file, area that defines the names) -> names
    for name, users in uses.items():
        for u in users:
            grouped.setdefault((u, owners.get(name)), []).append(name)
    print(f'{floor_name(area)} does not link alone with the areas below it:', file=sys.stderr)
    for (u, owner), names in sorted(grouped.items(), key=lambda item: (item[0][0], item[0][1] or '')):
        names.sort()
        shown = ', '.join(names[:6]) + (f' and {len(names) - 6} more' if len(names) > 6 else '')
        of = f'of {floor_name(owner)}' if owner else 'that no area defines (a library the area does not link?)'
        print(f'  {u} uses, {of}: {shown}', file=sys.stderr)
    print('An area may use only what its own area, the floors below it and the areas before it on '
          'its floor\'s order line define (floors.txt); it reaches a higher area only through a hook '
          'or table that area fills at registration.', file=sys.stderr)
    return done.returncode


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
