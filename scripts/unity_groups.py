#!/usr/bin/env python3
"""Writes cmake/UnityGroups.cmake: the sources of each target put in unity groups (a few .cpp
compiled as one) so that no two files of a group define a name of the same spelling at file
or namespace scope (an anonymous-namespace helper, a constant, a type, a macro): in one
translation unit they would clash, or one file's overload would quietly serve the other.

Run it after adding or moving sources: a file no group names compiles on its own, which always
works but is slower. python3 scripts/unity_groups.py
"""
import collections
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Larger groups parse each shared header and compile each shared template once for more sources;
# twelve keeps both cores busy and a one-file change's rebuild short enough.
GROUP_SIZE = 12

# Sources that always compile alone, and why.
ALONE = {
    # A class of the file holds a type of its anonymous namespace: GCC warns of that
    # (-Wsubobject-linkage) in any file but the one compiled.
    "src/ui/reports/paged_printer.cpp",
}

# target: the glob patterns of its sources, as CMakeLists.txt collects them
TARGETS = {f"qv_{layer}": [f"src/core/{layer}/*.cpp"] for layer in
           ["foundation", "values", "schema", "pages", "records", "matchmaking", "maintenance",
            "program"]}
TARGETS.update({
    "quorvane_ui": ["src/ui/**/*.cpp"],
    "quorvane-cli": ["src/app/cli/*.cpp"],
    "quorvane-bench": ["bench/*.cpp"],
    "qv_test_support": ["tests/support/*.cpp"],
    "core_tests": ["tests/core/**/*.cpp", "tests/demo/**/*.cpp"],
    "cli_tests": ["tests/cli/**/*.cpp"],
    "ui_tests": ["tests/ui/**/*.cpp"],
})

DEFINITIONS = [
    re.compile(r"^(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)"),
    re.compile(r"^using\s+(\w+)\s*="),
    re.compile(r"^using\s+[\w:]*::(\w+)\s*;"),
    re.compile(r"^#define\s+(\w+)"),
    re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:(?:inline|static|constexpr|const|extern|"
               r"thread_local)\s+)*[\w:<>,*&\s]+?[\s*&]+(\w+)\s*(?:\(|=|\[|\{|;)"),
]


def defined_names(path):
    names = set()
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("#define"):
            names.add(line.split()[1].split("(")[0])
            continue
        if not line or line[0] in " \t}/#" or line.startswith(("TEST", "namespace", "return")):
            continue
        for pattern in DEFINITIONS:
            match = pattern.match(line)
            if match:
                names.add(match.group(1))
                break
    return names - {"main", "operator"}


def groups_of(files):
    names = {f: defined_names(ROOT / f) for f in files}
    groups = []
    for f in files:  # in folder order: neighbours share includes, so group them when allowed
        for group in groups:
            if len(group) < GROUP_SIZE and all(not (names[f] & names[g]) for g in group):
                group.append(f)
                break
        else:
            groups.append([f])
    return [g for g in groups if len(g) > 1]


def main():
    lines = ["# Written by scripts/unity_groups.py: the unity groups of each target's sources.",
             "# A source no group names compiles on its own."]
    for target, patterns in TARGETS.items():
        files = sorted({str(p.relative_to(ROOT)) for pattern in patterns
                        for p in ROOT.glob(pattern)} - ALONE)
        for number, group in enumerate(groups_of(files)):
            lines.append(f"qv_unity_group({target} {target}_{number}")
            lines.extend(f"  {f}" for f in group)
            lines[-1] += ")"
    (ROOT / "cmake" / "UnityGroups.cmake").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
