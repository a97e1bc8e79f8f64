#!/usr/bin/env python3
"""include-cycles: the clusters of files below src/ that reach each other through their includes, for
planning a room split (scripts/check-layers.py only says whether the rooms keep their order).

A header and its sources count as one unit (Foo.h with Foo.cpp, and FooBar.cpp when it opens by
including Foo.h). Each cluster of two or more units that include each other, directly or around a
loop, is printed with the includes that close it; two units of one cluster cannot sit in rooms of
different heights until one of those includes is gone.

Usage: include-cycles.py [ROOT] [FOLDER...]   (ROOT: the checkout; FOLDERs below src/, by default app
and game). Exits 0; prints nothing when there is no cluster.
"""

import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def units_of(src, folders):
    """Each source's unit (its header below src/, without the suffix) and its includes of others."""
    files = {}
    for top in folders:
        for folder, _, names in os.walk(os.path.join(src, top)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    files[os.path.join(folder, name)] = None
    unit, includes = {}, {}
    for path in files:
        rel = os.path.relpath(path, src)
        own = os.path.splitext(rel)[0]
        found = []
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                beside = os.path.join(os.path.dirname(path), target)
                if os.path.exists(beside):
                    target = os.path.relpath(beside, src)
                found.append((os.path.splitext(os.path.normpath(target))[0], f"src/{rel}:{number}"))
        # A source whose first include is a header of its folder belongs to that header.
        if rel.endswith(".cpp") and found and os.path.dirname(found[0][0]) == os.path.dirname(own):
            if os.path.exists(os.path.join(src, found[0][0] + ".h")):
                own = found[0][0]
        unit[rel] = own
        includes[rel] = found
    edges = defaultdict(dict)
    known = set(unit.values())
    for rel, found in includes.items():
        for target, where in found:
            if target in known and target != unit[rel]:
                edges[unit[rel]].setdefault(target, where)
    return known, edges


def clusters(nodes, edges):
    """The strongly connected groups of two or more nodes (Tarjan, without recursion)."""
    index, low, on, stack, out, counter = {}, {}, set(), [], [], [0]
    for start in sorted(nodes):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on.add(start)
        while work:
            node, it = work[-1]
            nxt = next(it, None)
            if nxt is not None:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on.add(nxt)
                    work.append((nxt, iter(sorted(edges[nxt]))))
                elif nxt in on:
                    low[node] = min(low[node], index[nxt])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    group.append(w)
                    if w == node:
                        break
                if len(group) > 1:
                    out.append(sorted(group))
    return sorted(out)


def main():
    args = sys.argv[1:]
    root = args.pop(0) if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    src = os.path.join(os.path.abspath(root), "src")
    folders = args or ["app", "game"]
    nodes, edges = units_of(src, folders)
    for group in clusters(nodes, edges):
        members = set(group)
        print(f"cluster of {len(group)}: " + " ".join(group))
        for u in group:
            for v, where in sorted(edges[u].items()):
                if v in members:
                    print(f"  {u} -> {v}  ({where})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
