"""A PEP 517 backend that builds the extension with the project's CMake and
packs it, with its stub, into a wheel. It uses the standard library only, so
`pip install --no-build-isolation .` works offline and without the wheel
package."""
import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import sysconfig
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


def get_requires_for_build_wheel(config_settings=None):
    return []


def _tag():
    py = f"cp{sys.version_info.major}{sys.version_info.minor}"
    abi = py + getattr(sys, "abiflags", "")
    plat = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{py}-{abi}-{plat}"


def _build(out_dir):
    jobs = str(min(6, os.cpu_count() or 1))
    subprocess.check_call(["cmake", "-S", ROOT, "-B", out_dir, "-DCMAKE_BUILD_TYPE=Release",
                           "-DTARVIND_TESTS=OFF", f"-DPYTHON_EXECUTABLE={sys.executable}"],
                          stdout=sys.stderr)
    subprocess.check_call(["cmake", "--build", out_dir, "--target", "tarvind_python", "-j", jobs],
                          stdout=sys.stderr)
    built = os.path.join(out_dir, "python")
    ext = [f for f in os.listdir(built) if f.startswith(NAME + ".") and f.endswith(".so")]
    if len(ext) != 1:
        raise RuntimeError(f"expected one extension in {built}, found {ext}")
    return os.path.join(built, ext[0]), os.path.join(ROOT, "python", "tarvind.pyi")


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    tag = _tag()
    wheel_name = f"{NAME}-{VERSION}-{tag}.whl"
    info = f"{NAME}-{VERSION}.dist-info"
    with tempfile.TemporaryDirectory() as tmp:
        ext, stub = _build(os.path.join(tmp, "build"))
        files = {os.path.basename(ext): open(ext, "rb").read(), "tarvind.pyi": open(stub, "rb").read()}
        files[f"{info}/METADATA"] = (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {VERSION}\n"
                                     "Summary: Abstract argumentation on an incremental SAT engine\n"
                                     "License: MIT\n").encode()
        files[f"{info}/WHEEL"] = (f"Wheel-Version: 1.0\nGenerator: tarvind_build\nRoot-Is-Purelib: false\n"
                                  f"Tag: {tag}\n").encode()
        licence = os.path.join(ROOT, "LICENSE")
        if os.path.exists(licence):
            files[f"{info}/LICENSE"] = open(licence, "rb").read()
        record = [_record_line(n, d) for n, d in files.items()] + [f"{info}/RECORD,,"]
        files[f"{info}/RECORD"] = ("\n".join(record) + "\n").encode()
        path = os.path.join(wheel_directory, wheel_name)
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            for n, d in files.items():
                z.writestr(n, d)
    return wheel_name


def build_sdist(sdist_directory, config_settings=None):
    raise RuntimeError("tarvind ships no sdist: build from the source tree")
