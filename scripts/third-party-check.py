#!/usr/bin/env python3
"""Fails when a header the game or a kit sees reaches a third-party header; ./check runs it.

Walks every header under src/game and src/kit, and every project header the .cpp files there
include, follows quoted includes transitively (resolved against src/, as the build's include
path does, then against the including file's folder) and lists every angle-bracket include
reached that is not the C or C++ standard library. The one exception is glm/...: it is the
engine's math vocabulary (glm::vec3 in positions, sizes and colours everywhere) and stays
allowed. Any other library (nlohmann-json, SDL, Bullet, Detour, curl, GL, stb) stays in .cpp
files (a .cpp of the game may include one itself) or in engine headers that only the engine's
own .cpp files include; where a header must carry a JSON value it uses engine::Value
(engine/services/Value.h). docs/qa.md tells the rule.

  scripts/third-party-check.py    check (prints each offending include with the chain to it)
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SRC = os.path.join(ROOT, "src")
ALLOWED_PREFIXES = ("glm/",)

# The C++ standard library's headers and the C library's, both spellings (<cstdio>, <stdio.h>).
CPP_HEADERS = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution expected filesystem format forward_list
fstream functional future generator initializer_list iomanip ios iosfwd iostream istream iterator
latch limits list locale map mdspan memory memory_resource mutex new numbers numeric optional
ostream print queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
source_location span spanstream sstream stack stacktrace stdexcept stdfloat stop_token streambuf
string string_view strstream syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
""".split())
C_HEADERS = {name[1:] + ".h" for name in CPP_HEADERS if name.startswith("c")}
C_HEADERS |= {"iso646.h", "stdalign.h", "stdbool.h", "stdnoreturn.h", "tgmath.h", "threads.h",
              "stdatomic.h", "complex.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def allowed(name):
    return name in CPP_HEADERS or name in C_HEADERS or name.startswith(ALLOWED_PREFIXES)


def includes(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = INCLUDE.match(line)
            if m:
                yield m.group(1), m.group(2)


def resolve(name, including):
    for base in (SRC, os.path.dirname(including)):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def main():
    # Breadth first from every starting header at once: each file is read once, and `via` keeps
    # the file that first reached it (a .cpp for a header one includes), for the chain printed
    # with a finding.
    via = {}
    queue = []
    missing = []

    def reach(target, source):
        if target not in via:
            via[target] = source
            queue.append(target)

    for top in ("game", "kit"):
        for folder, dirs, files in os.walk(os.path.join(SRC, top)):
            dirs.sort()
            for f in sorted(files):
                path = os.path.join(folder, f)
                if f.endswith((".h", ".hpp")):
                    reach(path, None)
                elif f.endswith(".cpp"):
                    # The .cpp itself may use any library; the headers it includes may not.
                    for kind, name in includes(path):
                        if kind != '"':
                            continue
                        target = resolve(name, path)
                        if target is None:
                            missing.append((path, name))
                        else:
                            via.setdefault(path, None)
                            reach(target, path)

    found = {}  # (file, include) -> True, in the order found
    while queue:
        path = queue.pop(0)
        for kind, name in includes(path):
            if kind == "<":
                if not allowed(name):
                    found[(path, name)] = True
                continue
            target = resolve(name, path)
            if target is None:
                missing.append((path, name))
            else:
                reach(target, path)

    def chain(path):
        links = []
        while path is not None:
            links.append(os.path.relpath(path, ROOT))
            path = via[path]
        return " <- ".join(links)

    ok = True
    if missing:
        ok = False
        print("third-party-check: quoted includes not found:", file=sys.stderr)
        for path, name in missing:
            print(f'  {os.path.relpath(path, ROOT)}: "{name}"', file=sys.stderr)
    if found:
        ok = False
        print("third-party-check: headers the game and the kits see reach these (keep the "
              "library in .cpp files, or wrap its type in one of ours):", file=sys.stderr)
        for path, name in found:
            print(f"  <{name}> in {chain(path)}", file=sys.stderr)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
