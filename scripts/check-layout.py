#!/usr/bin/env python3
"""Checks the layout rules of ARCHITECTURE.md over the tracked sources.

- No file under base/, protocol/ or host/ includes a platform/linux, platform/win32 or
  platform/qt header, except host/main*.cpp, tests named *_x11_test, *_render_test,
  *_office_test or *_linux_test, and test-support headers named *_test_support.h.
- The shared logic of install/ and service/ (outside their linux/ and win32/ folders) includes
  no such header either.
- The library folders (install/ and service/ among them) and tools/phone include nothing from
  host/.
- Every file and function named in ARCHITECTURE.md's traces exists, and every Class::Function
  of its handler table is defined under host/.

Prints each violation and exits 1 when there is one; run from anywhere in the repository.
"""
import pathlib
import re
import subprocess
import sys

CORE_FOLDERS = ("base/", "protocol/", "host/")
ADAPTER_HEADERS = re.compile(r"platform/(linux|win32|qt)/")
TEST_NAMES = re.compile(r"_(x11|render|office|linux)_test\.cpp$")
# The component library and the startup program: their shared logic is portable, their
# platform folders are the adapters' side.
SYSTEM_SIDE_FOLDERS = ("install/", "service/")
PLATFORM_SIDE = re.compile(r"^[^/]+/(linux|win32)/")
LIBRARY_FOLDERS = ("framecodec/", "touchinject/", "slidelink/", "qrforge/", "webagent/",
                   "glview/", "install/", "service/", "tools/phone/")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
TABLE_ROW = re.compile(r"^\|\s*[^|]*\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|", re.MULTILINE)
QUALIFIED = re.compile(r"`([A-Za-z_]\w*::[A-Za-z_~]\w*)`")


def tracked_sources(root):
    listed = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=root, check=True,
                            capture_output=True, text=True).stdout.split()
    return listed


def may_include_adapters(path):
    name = pathlib.PurePosixPath(path).name
    return (re.fullmatch(r"host/main[^/]*\.cpp", path) is not None
            or TEST_NAMES.search(name) is not None or name.endswith("_test_support.h"))


def check_includes(root, sources):
    problems = []
    for path in sources:
        includes = INCLUDE.findall((root / path).read_text(encoding="utf-8", errors="replace"))
        if path.startswith(CORE_FOLDERS) and not may_include_adapters(path):
            for header in includes:
                if ADAPTER_HEADERS.match(header):
                    problems.append(f"{path}: includes the adapter header {header}")
        if path.startswith(SYSTEM_SIDE_FOLDERS) and not PLATFORM_SIDE.match(path):
            for header in includes:
                if ADAPTER_HEADERS.match(header):
                    problems.append(f"{path}: shared logic includes the adapter header {header}")
        if path.startswith(LIBRARY_FOLDERS):
            for header in includes:
                if header.startswith("host/"):
                    problems.append(f"{path}: a library includes {header} of the host")
    return problems


def defines(text, function):
    """True when text holds a definition (or at least a declaration) of function."""
    return re.search(r"(?<![\w:])" + re.escape(function) + r"\s*\(", text) is not None


def check_map(root, sources):
    problems = []
    architecture = root / "ARCHITECTURE.md"
    if not architecture.exists():
        return ["ARCHITECTURE.md is missing"]
    text = architecture.read_text(encoding="utf-8")
    traces = [part for part in re.split(r"^## ", text, flags=re.MULTILINE)
              if part.startswith("Trace")]
    if not traces:
        problems.append("ARCHITECTURE.md: no trace")
    for trace in traces:
        rows = TABLE_ROW.findall(trace)
        if not rows:
            problems.append(f"ARCHITECTURE.md: trace '{trace.splitlines()[0]}' has no steps")
        for path, function in rows:
            if path not in sources:
                problems.append(f"ARCHITECTURE.md: {path} is not a tracked source")
                continue
            if not defines((root / path).read_text(encoding="utf-8"), function):
                problems.append(f"ARCHITECTURE.md: {path} has no {function}")
    handlers = [part for part in re.split(r"^## ", text, flags=re.MULTILINE)
                if part.startswith("Where each command code")]
    host_text = "\n".join((root / path).read_text(encoding="utf-8")
                          for path in sources if path.startswith("host/"))
    for part in handlers:
        for function in sorted(set(QUALIFIED.findall(part))):
            if not defines(host_text, function):
                problems.append(f"ARCHITECTURE.md: no {function} under host/")
    return problems


def main():
    root = pathlib.Path(subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True,
                                       capture_output=True, text=True).stdout.strip())
    sources = tracked_sources(root)
    problems = check_includes(root, sources) + check_map(root, set(sources))
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"layout: {len(sources)} sources follow the include rules; the map's names exist")
    return 0


if __name__ == "__main__":
    sys.exit(main())
