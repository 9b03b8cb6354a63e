#!/usr/bin/env python3
"""Checks that the build graph tells the truth.

Each product folder (and each folder of tests/support) is one CMake target; a subfolder without a
CMakeLists.txt of its own (platform/win) holds more files of that target. A file may include
a project header only from its own folder or from a folder whose target its target links
directly, and a Qt header only from a Qt module its target reaches through its links. The
folders must not depend on each other in a circle. Prints every breach; exit status 1 if any.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QT_INCLUDE = "/usr/include/x86_64-linux-gnu/qt6"
# What each Qt module brings along (its own public dependencies).
QT_DEPENDS = {
    "Gui": {"Core"},
    "Widgets": {"Gui", "Core"},
    "Network": {"Core"},
    "DBus": {"Core"},
    "Multimedia": {"Gui", "Network", "Core"},
    "Test": {"Core"},
    "Concurrent": {"Core"},
}
CHECKED = ["res", "platform", "sound", "config", "config/keyring", "options", "imap", "imap/dialogs", "oauth", "engine", "about",
           "notify", "app", "tests/support", "tests/support/doubles", "tests/support/window"]


def read_targets():
    """folder -> (target, set of kerbo targets linked, set of Qt modules linked)."""
    targets = {}
    for folder in CHECKED:
        path = os.path.join(ROOT, folder, "CMakeLists.txt")
        if not os.path.exists(path):
            continue
        text = re.sub(r"#[^\n]*", "", open(path).read())
        names = sorted(set(re.findall(r"add_library\((\w+)", text)))
        if len(names) != 1:
            sys.exit(f"check-layers: {folder} defines {len(names)} libraries, not one")
        name = names[0]
        links = set()
        for block in re.findall(r"target_link_libraries\(\s*" + name + r"\b([^)]*)\)", text):
            links.update(block.split())
        kerbo = {l for l in links if l.startswith("kerbo_")}
        qt = {l.split("::")[1] for l in links if l.startswith("Qt6::")}
        targets[folder] = (name, kerbo, qt)
    return targets


def files_of(folder):
    """The sources and headers of the folder's target: its own and its subfolders' that have no
    CMakeLists.txt of their own, as paths from the root."""
    for directory, subfolders, files in os.walk(os.path.join(ROOT, folder)):
        subfolders[:] = sorted(d for d in subfolders
                               if not os.path.exists(os.path.join(directory, d, "CMakeLists.txt")))
        for entry in sorted(files):
            if entry.endswith((".cpp", ".h")):
                yield os.path.relpath(os.path.join(directory, entry), ROOT)


def folder_of(header, folders):
    parts = os.path.dirname(header)
    while parts:
        if parts in folders:
            return parts
        parts = os.path.dirname(parts)
    return None


def qt_module_of(header):
    for module in QT_DEPENDS.keys() | {"Core"}:
        if os.path.exists(os.path.join(QT_INCLUDE, "Qt" + module, header)):
            return module
    return None


def reachable_qt(folder, targets, by_name, seen=None):
    seen = seen if seen is not None else set()
    if folder in seen:
        return set()
    seen.add(folder)
    _, kerbo, qt = targets[folder]
    modules = set(qt)
    for dep in kerbo:
        if dep in by_name:
            modules |= reachable_qt(by_name[dep], targets, by_name, seen)
    for module in list(modules):
        modules |= QT_DEPENDS.get(module, set())
    return modules


def main():
    targets = read_targets()
    by_name = {name: folder for folder, (name, _, _) in targets.items()}
    breaches = []
    uses = {folder: set() for folder in targets}
    for folder, (name, kerbo, _) in targets.items():
        qt = reachable_qt(folder, targets, by_name)
        for source in files_of(folder):
            for line in open(os.path.join(ROOT, source)):
                project = re.match(r'#include "([^"]+)"', line)
                system = re.match(r"#include <(Q\w+)>", line)
                if project:
                    other = folder_of(project.group(1), targets)
                    if other and other != folder:
                        uses[folder].add(other)
                        if targets[other][0] not in kerbo:
                            breaches.append(f"{source}: includes {project.group(1)} but "
                                            f"{name} does not link {targets[other][0]}")
                elif system:
                    module = qt_module_of(system.group(1))
                    if module and module not in qt:
                        breaches.append(f"{source}: includes <{system.group(1)}> but {name} "
                                        f"does not reach Qt6::{module}")
    breaches += circles(uses)
    for breach in breaches:
        print("check-layers:", breach)
    return 1 if breaches else 0


def circles(uses):
    found = []
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for other in sorted(uses[folder]):
            if state.get(other) == "open":
                found.append("folders depend in a circle: " +
                             " -> ".join(path[path.index(other):] + [other]))
            elif other not in state:
                visit(other, path + [other])
        state[folder] = "done"

    for folder in sorted(uses):
        if folder not in state:
            visit(folder, [folder])
    return found


if __name__ == "__main__":
    sys.exit(main())
