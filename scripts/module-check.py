#!/usr/bin/env python3
"""Checks the include graph between the source modules against docs/modules.md.

A module is a folder under src/engine, src/kit, src/sdk or src/game (src/game's own files are the
module `game`), or src/app or src/compat. The page's table says which modules each may include;
a module may also include what those may include, transitively. Fails (exit 1) on an include of
a module outside that set, on a module missing from the table, on a cycle in the table and on an
engine internal included from outside the engine.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
PAGE = ROOT / "docs" / "modules.md"
# Headers only engine modules may include.
INTERNAL = {"engine/core/World.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROW = re.compile(r"^\|\s*([a-z/]+)\s*\|([^|]*)\|\s*$")


def module_of(rel):
    """The module of a path relative to src/ (file or include), or None."""
    parts = rel.split("/")
    if parts[0] in ("engine", "kit", "sdk"):
        return "/".join(parts[:2]) if len(parts) > 2 else None
    if parts[0] == "game":
        return "/".join(parts[:2]) if len(parts) > 2 else "game"
    if parts[0] in ("app", "compat"):
        return parts[0]
    return None


def read_table():
    allowed = {}
    for line in PAGE.read_text().splitlines():
        m = ROW.match(line)
        if m and m.group(1) != "module":
            allowed[m.group(1)] = set(m.group(2).split())
    return allowed


def closure(allowed, errors):
    """Every module's transitive set; reports cycles and unknown names."""
    done, reach = set(), {}

    def visit(mod, stack):
        if mod in done:
            return reach[mod]
        if mod in stack:
            cycle = stack[stack.index(mod):] + [mod]
            errors.append("the table has a cycle: " + " -> ".join(cycle))
            return set()
        out = set()
        for dep in allowed.get(mod, ()):
            if dep not in allowed:
                errors.append(f"the table names an unknown module {dep} (row {mod})")
                continue
            out |= {dep} | visit(dep, stack + [mod])
        done.add(mod)
        reach[mod] = out
        return out

    for mod in allowed:
        visit(mod, [])
    return reach


def main():
    errors = []
    allowed = read_table()
    if not allowed:
        print(f"module-check: no table found in {PAGE}", file=sys.stderr)
        return 1
    reach = closure(allowed, errors)
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(SRC).as_posix()
        mod = module_of(rel)
        if mod is None:
            continue
        if mod not in allowed:
            errors.append(f"{rel}: module {mod} is not in docs/modules.md")
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if target in INTERNAL and not mod.startswith("engine/"):
                errors.append(f"{rel}:{number}: {target} is internal to the engine")
            dep = module_of(target)
            if dep is None or dep == mod or not (SRC / target).exists():
                continue
            if dep not in reach.get(mod, set()):
                errors.append(f"{rel}:{number}: {mod} may not include {dep} ({target})")
    for e in errors:
        print("module-check: " + e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
