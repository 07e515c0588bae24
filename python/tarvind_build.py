"""A PEP 517 backend that builds the extension with the project's CMake and
packs the package tarvind (its Python files, py.typed, the stub and the
extension) into a wheel, and the source tree into an sdist. It uses the
standard library only, so `pip install --no-build-isolation .` and
`python3 -m build --no-isolation` work offline and without the wheel
package."""
import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _version():
    """TARVIND_VERSION from CMakeLists.txt, the one place it is written."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"^set\(TARVIND_VERSION ([0-9]+\.[0-9]+\.[0-9]+)\)", f.read(), re.M)
    if not found:
        raise RuntimeError("no set(TARVIND_VERSION x.y.z) in CMakeLists.txt")
    return found.group(1)


NAME, VERSION = "tarvind", _version()
PACKAGE_FILES = ["__init__.py", "_graph.py", "_tarvind.pyi", "py.typed"]


def _project():
    """pyproject.toml's [project] table: by tomllib where Python has it (3.11),
    else by a reader of the plain forms that file uses."""
    path = os.path.join(ROOT, "pyproject.toml")
    try:
        import tomllib
    except ImportError:
        tomllib = None
    if tomllib is not None:
        with open(path, "rb") as f:
            return tomllib.load(f)["project"]
    import ast

    table, project, key = None, {}, None
    text = open(path, encoding="utf-8").read()
    for line in re.sub(r"\[\s*\n(.*?)\]", lambda m: "[" + m.group(1).replace("\n", " ") + "]",
                       text, flags=re.S).splitlines():
        line = line.split(" #")[0].strip()
        if line.startswith("["):
            table = line.strip("[]")
            continue
        if "=" not in line or not table or not table.startswith("project"):
            continue
        key, value = (s.strip() for s in line.split("=", 1))
        value = re.sub(r"\{\s*(\w+)\s*=", r'{"\1":', value)
        value = re.sub(r",\s*(\w+)\s*=", r', "\1":', value)
        parsed = ast.literal_eval(value.replace("true", "True").replace("false", "False"))
        if table == "project":
            project[key] = parsed
        else:
            project.setdefault(table.split(".", 1)[1], {})[key] = parsed
    return project


def _metadata():
    p = _project()
    lines = ["Metadata-Version: 2.1", f"Name: {NAME}", f"Version: {VERSION}",
             f"Summary: {p['description']}"]
    for a in p.get("authors", []):
        lines.append(f"Author: {a['name']}")
    lines.append(f"License: {p['license']['text']}")
    if p.get("keywords"):
        lines.append("Keywords: " + ",".join(p["keywords"]))
    lines += [f"Classifier: {c}" for c in p.get("classifiers", [])]
    for label, url in p.get("urls", {}).items():
        lines.append(f"Project-URL: {label}, {url}")
    lines.append(f"Requires-Python: {p['requires-python']}")
    for extra, reqs in p.get("optional-dependencies", {}).items():
        lines.append(f"Provides-Extra: {extra}")
        lines += [f'Requires-Dist: {r}; extra == "{extra}"' for r in reqs]
    lines.append("Description-Content-Type: text/markdown")
    with open(os.path.join(ROOT, p["readme"]), encoding="utf-8") as f:
        readme = f.read()
    return ("\n".join(lines) + "\n\n" + readme).encode("utf-8")


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def _tag():
    py = f"cp{sys.version_info.major}{sys.version_info.minor}"
    abi = py + getattr(sys, "abiflags", "")
    plat = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{py}-{abi}-{plat}"


def _build(out_dir):
    jobs = str(min(4, os.cpu_count() or 1))
    subprocess.check_call(["cmake", "-S", ROOT, "-B", out_dir, "-DCMAKE_BUILD_TYPE=Release",
                           "-DTARVIND_TESTS=OFF", f"-DPYTHON_EXECUTABLE={sys.executable}"],
                          stdout=sys.stderr)
    subprocess.check_call(["cmake", "--build", out_dir, "--target", "tarvind_python", "-j", jobs],
                          stdout=sys.stderr)
    built = os.path.join(out_dir, "python", NAME)
    ext = [f for f in os.listdir(built) if f.startswith("_tarvind.") and f.endswith(".so")]
    if len(ext) != 1:
        raise RuntimeError(f"expected one extension in {built}, found {ext}")
    return built, ext[0]


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    info = f"{NAME}-{VERSION}.dist-info"
    os.makedirs(os.path.join(metadata_directory, info), exist_ok=True)
    with open(os.path.join(metadata_directory, info, "METADATA"), "wb") as f:
        f.write(_metadata())
    return info


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    tag = _tag()
    wheel_name = f"{NAME}-{VERSION}-{tag}.whl"
    info = f"{NAME}-{VERSION}.dist-info"
    with tempfile.TemporaryDirectory() as tmp:
        built, ext = _build(os.path.join(tmp, "build"))
        files = {f"{NAME}/{f}": _read(os.path.join(built, f)) for f in PACKAGE_FILES + [ext]}
        files[f"{info}/METADATA"] = _metadata()
        files[f"{info}/WHEEL"] = (f"Wheel-Version: 1.0\nGenerator: tarvind_build\nRoot-Is-Purelib: false\n"
                                  f"Tag: {tag}\n").encode()
        licence = os.path.join(ROOT, "LICENSE")
        if os.path.exists(licence):
            files[f"{info}/LICENSE"] = _read(licence)
        record = [_record_line(n, d) for n, d in files.items()] + [f"{info}/RECORD,,"]
        files[f"{info}/RECORD"] = ("\n".join(record) + "\n").encode()
        path = os.path.join(wheel_directory, wheel_name)
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            for n, d in files.items():
                z.writestr(n, d)
    return wheel_name


def _source_files():
    """The files of the source tree: git's when this is a checkout, else every
    file but builds, caches and bench output (an unpacked sdist)."""
    if os.path.exists(os.path.join(ROOT, ".git")) and shutil.which("git"):
        out = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], stdout=subprocess.PIPE, check=True).stdout
        return sorted(f for f in out.decode().split("\0") if f and os.path.isfile(os.path.join(ROOT, f)))
    found = []
    for d, dirs, files in os.walk(ROOT):
        rel = os.path.relpath(d, ROOT)
        dirs[:] = [x for x in dirs if not (x.startswith("build") or x in (".git", "__pycache__", "dist")
                                           or os.path.join(rel, x) == os.path.join("bench", "out"))]
        found += [os.path.normpath(os.path.join(rel, f)) for f in files if f != "PKG-INFO"]
    return sorted(found)


def build_sdist(sdist_directory, config_settings=None):
    base = f"{NAME}-{VERSION}"
    name = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for f in _source_files():
            tar.add(os.path.join(ROOT, f), arcname=f"{base}/{f}", recursive=False)
        meta = _metadata()
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        info.size = len(meta)
        info.mode = 0o644
        tar.addfile(info, io.BytesIO(meta))
    return name
