#!/usr/bin/env python3
"""Moves the editor's resource panels into one folder per kind family beside the shared panel pattern.

Run from the repository root: `scripts/layout/move-resource-panels.sh` (or this file with python3).
Every step looks at the tree as it finds it, so a second run changes nothing and files added after a
first run are moved the same way:
  1. `git mv` of each file of qvEditor/resourcePanels/ into its kind's folder (by the file name's prefix;
     the shared pattern, an explicit list, and files no rule knows stay), and of each test of
     qvEditor/tests/ into tests/<folder>/ by the same kind of rule;
  2. every include of a moved file, `<qvEditor/...>` or `"..."`, in the whole tree names its new place;
  3. qvEditor/CMakeLists.txt compiles the kind folders and the tests' folders.
"""
import os
import re
import subprocess
import sys
import textwrap

EDITOR = "qvEditor"
SHARED = "resourcePanels"

# The shared panel pattern: requests and replies, controls and tables, the panel base and creator, the table
# of kinds, and what every preview is drawn in. These stay in resourcePanels/.
SHARED_FILES = {
    "DeclarationExtension", "EditorTextureSizeSlot", "EnumCombo", "FieldMessage", "KindMessages", "NumberText",
    "PanelControls", "PanelFrameTemplate", "PanelPosts", "PanelTemplate", "PreviewCamera", "PreviewDrag", "PreviewFrame",
    "PreviewWindowRelease", "ResourceKindTable", "ResourcePanel", "SliderThrottle",
}

# File-name prefix -> kind folder; the longest prefix that matches wins.
KIND_PREFIXES = {
    "BlendState": "states",
    "DepthStencilState": "states",
    "RasterState": "states",
    "Sampler": "states",
    "StatePanel": "states",
    "Buffer": "buffers",
    "Camera": "cameras",
    "RenderQueue": "renderQueues",
    "Shader": "shaders",
    "ShaderProgram": "shaderPrograms",
    "Texture": "textures",
    "Material": "materials",
    "Pbs": "materials",
    "Mesh": "meshes",
}
KIND_FOLDERS = ["states", "buffers", "cameras", "renderQueues", "shaders", "shaderPrograms", "textures",
                "materials", "meshes"]

# Tests of the shared pattern (tests/resourcePanels/); the kinds' tests follow KIND_PREFIXES.
SHARED_TESTS = {
    "KindPanelTestSupport", "PanelFrameworkTests", "PanelHelpersTests", "PanelKindsTests", "PanelTemplateChecker",
    "ResourceKindRowsTests", "ResourcePanelTestSupport",
}
# Tests of the editor's other folders, so that tests/ reads as the editor does.
OTHER_TEST_PREFIXES = {
    "Compositor": "compositors",
    "Graph": "graph",
    "GraphicsThread": None,
    "Project": "project",
    "NewProject": "project",
    "CameraController": "viewport",
    "EngineWindow": "viewport",
    "Picking": "picking",
    "Interaction": "picking",
    "RenderInfo": "graph",
    "PassParameter": "compositors",
    "Script": "scripts",
    "EditorScript": "scripts",
}
TEST_SUBFOLDERS = [SHARED] + KIND_FOLDERS + ["compositors", "graph", "project", "viewport", "picking", "scripts"]

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".c", ".inl", ".mm")


def git(*args):
    return subprocess.run(["git", *args], check=True, capture_output=True, text=True).stdout


def by_prefix(stem, table):
    best = None
    for prefix, folder in table.items():
        if stem.startswith(prefix) and (best is None or len(prefix) > len(best)):
            best = prefix
    return (best is not None, table[best] if best is not None else None)


def panel_folder(name):
    stem = name.split(".")[0]
    if stem in SHARED_FILES:
        return SHARED
    found, folder = by_prefix(stem, KIND_PREFIXES)
    return folder if found else SHARED


def test_folder(name):
    stem = name.split(".")[0]
    if stem in SHARED_TESTS:
        return SHARED
    found, folder = by_prefix(stem, OTHER_TEST_PREFIXES)
    if found:
        return folder
    found, folder = by_prefix(stem, KIND_PREFIXES)
    return folder if found else None


def tracked_files_in(folder):
    """The files git tracks directly in folder (not below it)."""
    out = git("ls-files", "--", folder + "/")
    return sorted(p for p in out.splitlines() if os.path.dirname(p) == folder)


def move_files():
    moves = []
    for path in tracked_files_in(f"{EDITOR}/{SHARED}"):
        folder = panel_folder(os.path.basename(path))
        if folder != SHARED:
            moves.append((path, f"{EDITOR}/{folder}/{os.path.basename(path)}"))
    for path in tracked_files_in(f"{EDITOR}/tests"):
        folder = test_folder(os.path.basename(path))
        if folder is not None:
            moves.append((path, f"{EDITOR}/tests/{folder}/{os.path.basename(path)}"))
    for source, target in moves:
        if os.path.exists(target):
            sys.exit(f"move-resource-panels: {target} is there already; {source} is left where it is")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        git("mv", source, target)
    return moves


def editor_index():
    """Every header and source below the moved folders, by file name -> path from the repository root."""
    index = {}
    folders = [f"{EDITOR}/{SHARED}"] + [f"{EDITOR}/{k}" for k in KIND_FOLDERS] + [f"{EDITOR}/tests"]
    for folder in folders:
        if not os.path.isdir(folder):
            continue
        for top, dirs, files in os.walk(folder):
            dirs[:] = [d for d in dirs if d not in ("data", "windows")]
            for name in files:
                if name.endswith(SOURCE_ENDINGS):
                    index.setdefault(name, []).append(os.path.join(top, name))
    return index


ANGLE = re.compile(r'^(\s*#\s*include\s*)([<"])(qvEditor/(?:resourcePanels|tests)/)([^>"/]+)([>"])', re.M)
QUOTED = re.compile(r'^(\s*#\s*include\s*)"([^"/]+)"', re.M)


def rewrite_includes(old_places):
    index = editor_index()
    changed = []
    files = [p for p in git("ls-files").splitlines() if p.endswith(SOURCE_ENDINGS) and os.path.isfile(p)]
    for path in files:
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        here = os.path.dirname(path)

        def angle(m):
            old = m.group(3) + m.group(4)
            if os.path.exists(old):
                return m.group(0)
            places = index.get(m.group(4), [])
            if len(places) != 1:
                return m.group(0)
            return f"{m.group(1)}{m.group(2)}{places[0]}{m.group(5)}"

        def quoted(m):
            name = m.group(2)
            if os.path.exists(os.path.join(here, name)):
                return m.group(0)
            # A file moved away from the one it included beside it, or the other way round.
            was_here = old_places.get(path, path)
            if not (os.path.dirname(was_here) == here or name in index):
                return m.group(0)
            places = index.get(name, [])
            if len(places) != 1:
                return m.group(0)
            return f"{m.group(1)}<{places[0]}>"

        new = ANGLE.sub(angle, text)
        new = QUOTED.sub(quoted, new)
        if new != text:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(new)
            changed.append(path)
    return changed


def update_cmake():
    path = f"{EDITOR}/CMakeLists.txt"
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    new = text
    kinds = " ".join(KIND_FOLDERS)
    if "qv_editor_kind_dirs" not in new:
        new = re.sub(r"^set\(qv_editor_core_dirs ",
                     "# The shared panel pattern is resourcePanels/; each kind family's panels have a folder of their own.\n"
                     f"set(qv_editor_kind_dirs {kinds})\nset(qv_editor_core_dirs ",
                     new, count=1, flags=re.M)
        new = re.sub(r"(set\(qv_editor_core_dirs [^)]*?\bresourcePanels\b)", r"\1\n    ${qv_editor_kind_dirs}", new, count=1)
        new = new.replace(
            "file(GLOB qv_editor_kind_interfaces CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resourcePanels/*Interface*.cpp)",
            "set(qv_editor_kind_interfaces)\n"
            "foreach(dir IN ITEMS resourcePanels ${qv_editor_kind_dirs})\n"
            "    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*Interface*.cpp)\n"
            "    list(APPEND qv_editor_kind_interfaces ${found})\n"
            "endforeach()")
    if "qv_editor_test_dirs" not in new:
        subs = " ".join(TEST_SUBFOLDERS)
        new = new.replace(
            "file(GLOB qv_editor_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)",
            "# The tests of a folder stand in tests/<folder>/; those of the editor as a whole in tests/.\n"
            + textwrap.fill(f"set(qv_editor_test_dirs {subs})", width=116, subsequent_indent="    ",
                            break_on_hyphens=False) + "\n"
            "file(GLOB qv_editor_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)\n"
            "foreach(dir IN LISTS qv_editor_test_dirs)\n"
            "    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${dir}/*.cpp)\n"
            "    list(APPEND qv_editor_tests ${found})\n"
            "endforeach()")
    if new != text:
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(new)
        git("add", path)
        return True
    return False


def main():
    if not os.path.isdir(f"{EDITOR}/{SHARED}") or not os.path.isdir(".git") and not os.path.isfile(".git"):
        sys.exit("move-resource-panels: run this from the repository root")
    moves = move_files()
    old_places = {target: source for source, target in moves}
    changed = rewrite_includes(old_places)
    if changed:
        git("add", "--", *changed)
    cmake = update_cmake()
    print(f"move-resource-panels: {len(moves)} files moved, includes rewritten in {len(changed)} files, "
          f"CMakeLists.txt {'updated' if cmake else 'as it was'}")
    # The layout's aim: no folder of the editor holds much more than 40 entries.
    for folder in sorted(editor_folders()):
        entries = len(os.listdir(folder))
        if entries > 40:
            print(f"  {folder}: {entries} entries")


def editor_folders():
    return [top for top, _, _ in os.walk(EDITOR)]


if __name__ == "__main__":
    main()
