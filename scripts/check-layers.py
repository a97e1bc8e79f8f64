#!/usr/bin/env python3
"""check-layers: fails when a source under src/ includes a header, or a CMake target links a target,
of a layer above its own.

The layers, lowest first: platform, Library, Plugins, Charting, app, game, menu, main. The tools
(src/tools) stand on Library and app and what lies below them, and nothing stands on the tools.
Inside platform the modules keep tiers of their own, so the renderer never reaches into the UI that
draws through it; inside app and game each folder is a room, and the rooms keep an order of their own.

Usage: check-layers.py [ROOT]   (ROOT: the checkout, by default the one holding this script)
Prints one line per breach, "file:line: <what> reaches up to <layer>", and exits 1 when there is any.
"""

import os
import re
import sys

LAYERS = ["platform", "Library", "Plugins", "Charting", "app", "game", "menu", "main"]
TOOLS_REACH = LAYERS.index("app")  # the highest layer a tool may stand on

# Tiers inside platform, lowest first; a module may use its own tier and those below it.
PLATFORM_TIERS = [
    {"file"},  # whole files read and written safely, beneath everything that touches a file
    {"json"},
    {"core"},
    {"crypto", "net", "tween", "physics", "input", "audio", "device"},
    {"render"},
    {"ui"},
    {"video", "sdk", "demo"},
    {""},  # the main loop beside them (src/platform/App.cpp)
]

# The rooms of app and game, lowest first; a room may use its own and those below it. The layer's own
# folder holds no sources, only the library that gathers its rooms, which stands above them all.
ROOMS = {
    "app": ["store", "dialogs", "scene", "mysongs", "progress", "audio", "services", "ranking", "startup"],
    "game": ["rules", "replay", "fx", "camera", "hud", "run", "screens", "ranking", "automation", "scene"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


class Place:
    """Where a file or target sits: its layer and, in platform, its module (in app and game, its room)."""

    def __init__(self, layer, module=""):
        self.layer = layer
        self.module = module

    def name(self):
        return self.layer + ("/" + self.module if self.module else "")


def place_of(parts):
    """The place of a path below src/, given as its parts ("platform", "ui", "Canvas.h")."""
    if not parts:
        return None
    top = parts[0]
    if top == "tools":
        return Place("tools")
    if top not in LAYERS:
        return None
    if top == "platform" or top in ROOMS:
        module = parts[1] if len(parts) > 2 else ""
        return Place(top, module)
    return Place(top)


def platform_tier(module):
    for i, tier in enumerate(PLATFORM_TIERS):
        if module in tier:
            return i
    return None


def room_rank(place):
    """The room's place in its layer's order: the layer's own folder above every room, None for a
    folder the order does not name."""
    rooms = ROOMS[place.layer]
    if place.module == "":
        return len(rooms)
    return rooms.index(place.module) if place.module in rooms else None


def breach(user, used):
    """Why `user` may not stand on `used`, or None when it may."""
    if used.layer == "tools":
        return None if user.layer == "tools" else "the tools"
    if user.layer == "tools":
        return None if LAYERS.index(used.layer) <= TOOLS_REACH else used.layer
    if LAYERS.index(used.layer) > LAYERS.index(user.layer):
        return used.layer
    if user.layer == used.layer == "platform" and user.module != used.module:
        mine, theirs = platform_tier(user.module), platform_tier(used.module)
        for module, tier in ((user.module, mine), (used.module, theirs)):
            if tier is None:
                return f"platform/{module}, a module with no tier in scripts/check-layers.py"
        if theirs > mine:
            return used.name()
    if user.layer == used.layer and user.layer in ROOMS and user.module != used.module:
        mine, theirs = room_rank(user), room_rank(used)
        for place, rank in ((user, mine), (used, theirs)):
            if rank is None:
                return f"{place.name()}, a room with no place in scripts/check-layers.py"
        if theirs > mine:
            return used.name() if used.module else f"{used.layer}, the library of all its rooms"
    return None


def relative_parts(path, src):
    return os.path.relpath(path, src).split(os.sep)


def check_includes(src, problems):
    for folder, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, f)
            user = place_of(relative_parts(path, src))
            if user is None:
                continue
            if user.layer in ROOMS and user.module == "":
                where = os.path.relpath(path, os.path.dirname(src))
                problems.append(f"{where}: sits in src/{user.layer} itself, outside its rooms")
                continue
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    # A plain name beside the file belongs to the file's own folder.
                    if os.path.exists(os.path.join(folder, target)):
                        target = os.path.relpath(os.path.join(folder, target), src)
                    used = place_of(os.path.normpath(target).split(os.sep))
                    if used is None:
                        continue
                    why = breach(user, used)
                    if why:
                        where = os.path.relpath(path, os.path.dirname(src))
                        problems.append(f'{where}:{number}: includes "{m.group(1)}", which reaches up to {why}')


CALL = re.compile(r"\b(tambrel_library|add_library|add_executable|target_link_libraries)\s*\(", re.I)
KEYWORDS = {"DEPS", "PRIVATE_DEPS", "SOURCES", "EXCLUDE", "PUBLIC", "PRIVATE", "INTERFACE", "STATIC",
            "SHARED", "OBJECT"}


def cmake_calls(text):
    """Each (command, arguments) of the file, comments stripped, calls spread over lines joined."""
    text = "\n".join(line.split("#", 1)[0] for line in text.splitlines())
    for m in CALL.finditer(text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield m.group(1).lower(), text[m.end():i - 1].split(), text.count("\n", 0, m.start()) + 1


def check_links(src, problems):
    places, links = {}, []
    for folder, _, files in os.walk(src):
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        place = place_of(relative_parts(path, src))
        if place is None:
            continue
        with open(path, encoding="utf-8") as text:
            for command, args, line in cmake_calls(text.read()):
                if not args or "${" in args[0]:
                    continue
                name = args[0]
                if command in ("tambrel_library", "add_library", "add_executable"):
                    places[name] = place
                if command == "tambrel_library":
                    deps, reading = [], False
                    for a in args[1:]:
                        if a in ("DEPS", "PRIVATE_DEPS"):
                            reading = True
                        elif a in KEYWORDS:
                            reading = False
                        elif reading:
                            deps.append(a)
                elif command == "target_link_libraries":
                    deps = [a for a in args[1:] if a not in KEYWORDS]
                else:
                    continue
                where = os.path.relpath(path, os.path.dirname(src))
                links.extend((name, dep, f"{where}:{line}") for dep in deps)
    for name, dep, where in links:
        if name in places and dep in places:
            why = breach(places[name], places[dep])
            if why:
                problems.append(f"{where}: target {name} links {dep}, which reaches up to {why}")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    src = os.path.join(os.path.abspath(root), "src")
    if not os.path.isdir(src):
        print(f"check-layers: no src/ folder in {root}", file=sys.stderr)
        return 2
    problems = []
    check_includes(src, problems)
    check_links(src, problems)
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} breach(es) of the layer order "
              "platform -> Library -> Plugins -> Charting -> app -> game -> menu -> main "
              "(or of the rooms inside app and game)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
