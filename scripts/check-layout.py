#!/usr/bin/env python3
"""Checks the layout rules of ARCHITECTURE.md over the tracked sources.

- No file under base/, protocol/ or host/ includes a platform/linux, platform/win32 or
  platform/qt header, except host/main*.cpp, tests named *_x11_test, *_render_test,
  *_office_test or *_linux_test, and test-support headers named *_test_support.h.
- The shared logic of install/ and service/ (outside their linux/ and win32/ folders) includes
  no such header either.
- The library folders (install/ and service/ among them) and tools/phone include nothing from
  host/.
- protocol/ includes only base/ and protocol/ headers (and the standard library).
- Nothing outside protocol/ declares a name that protocol/ declares (a command code, link
  kind, reply byte or layout constant is declared once), and no host/ or tools/phone/ source
  spells a command code as a number: no `case` with a number, no byte 0 compared with or set
  to a number, no handler installed for a number (tests, and the files whose switches are on
  other numberings, listed in OTHER_NUMBERINGS, are left out).
- Every file and function named in ARCHITECTURE.md's traces exists, and every Class::Function
  of its handler table is defined under host/.
- No portable source asks which system it is built for: a preprocessor condition on _WIN32,
  _WIN64, __linux__, __unix__ or __APPLE__ stands only in the system's own files (*_win32.*,
  *_posix.*, platform/, a library's linux/ or win32/ folder), in tests (for cases that differ
  by system), and in the headers of SYSTEM_HEADERS.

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
PROTOCOL_MAY_INCLUDE = ("base/", "protocol/")
# Sources whose switches and comparisons are on numberings other than the wire's.
OTHER_NUMBERINGS = {
    "host/dispatch/usage_to_scan.cpp": "HID usage ids",
    "host/shell/system_description.cpp": "system version numbers",
    "tools/phone/annexb_stream.cpp": "H.264 syntax values",
}
WIRE_CODE_FOLDERS = ("host/", "tools/phone/")
TEST_SOURCE = re.compile(r"(_test\.cpp|_test_support\.h|_test_harness\.h|_test_fakes\.h)$")
NUMBER = r"(?:0[xX][0-9A-Fa-f]+|\d+)"
NUMERIC_CODE = re.compile(
    r"case\s+" + NUMBER + r"\s*:"                                       # case 19:
    r"|\[\s*0\s*\]\s*(?:==|!=)\s*(?:0[xX][0-9A-Fa-f]+|[1-9]\d*)\b"  # bytes[0] == 19
    r"|\[\s*0\s*\]\s*=\s*" + NUMBER + r"\s*;"                          # packet[0] = 19;
    r"|SetHandler\(\s*" + NUMBER                                         # SetHandler(19, ...)
    + r"|Code\(\)\s*(?:==|!=)\s*" + NUMBER)                              # Code() == 19
DECLARED_NAME = re.compile(r"\b(k[A-Z]\w*)\s*=(?!=)")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')
SYSTEM_CONDITION = re.compile(
    r"^\s*#\s*(?:if|ifdef|ifndef|elif)\b[^\n]*\b(?:_WIN32|_WIN64|__linux__|__unix__|__APPLE__)\b",
    re.MULTILINE)
SYSTEM_FILE = re.compile(r"_(win32|posix)\.(cpp|h)$")
# The headers that may differ by system, and why.
SYSTEM_HEADERS = {
    "base/library_export.h": "the export and calling-convention marks of the libraries",
    "base/socket.h": "the type of a socket handle",
    "qrforge/qrforge_api.h": "the Windows-only bitmap export",
}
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
        if path.startswith("protocol/"):
            for header in includes:
                if not header.startswith(PROTOCOL_MAY_INCLUDE):
                    problems.append(f"{path}: protocol/ includes {header}")
    return problems


def code_text(root, path):
    """The source without its comments and string literals."""
    text = (root / path).read_text(encoding="utf-8", errors="replace")
    return STRING.sub('""', COMMENT.sub("", text))


def check_wire_names(root, sources):
    problems = []
    protocol_names = set()
    for path in sources:
        if path.startswith("protocol/") and path.endswith(".h"):
            protocol_names.update(DECLARED_NAME.findall(code_text(root, path)))
    for path in sources:
        if path.startswith("protocol/"):
            continue
        text = code_text(root, path)
        for name in sorted(set(DECLARED_NAME.findall(text)) & protocol_names):
            if re.search(r"(?:constexpr|const|enum|^\s*)[^;(){}]*\b" + name + r"\s*=(?!=)", text,
                         re.MULTILINE):
                problems.append(f"{path}: declares {name}, which protocol/ declares")
        if (path.startswith(WIRE_CODE_FOLDERS) and path not in OTHER_NUMBERINGS
                and not TEST_SOURCE.search(path)):
            for match in NUMERIC_CODE.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"{path}:{line}: a code spelled as a number: {match.group(0)}")
    return problems


def check_system_conditions(root, sources):
    problems = []
    for path in sources:
        if (path.startswith("platform/") or PLATFORM_SIDE.match(path) or SYSTEM_FILE.search(path)
                or TEST_SOURCE.search(path) or path in SYSTEM_HEADERS):
            continue
        text = COMMENT.sub("", (root / path).read_text(encoding="utf-8", errors="replace"))
        for match in SYSTEM_CONDITION.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            problems.append(f"{path}:{line}: asks which system it is built for "
                            f"(system code goes to *_win32/*_posix files or platform/)")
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
    problems = (check_includes(root, sources) + check_wire_names(root, sources)
                + check_system_conditions(root, sources) + check_map(root, set(sources)))
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"layout: {len(sources)} sources follow the include rules, name the wire's codes "
          f"from protocol/ and keep system code in the system's files; the map's names exist")
    return 0


if __name__ == "__main__":
    sys.exit(main())
