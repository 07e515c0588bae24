"""Prints the folder under the prefix (argv[1]) where this interpreter finds
packages: one of its site folders when the prefix holds one (a venv,
/usr/local for Debian's python3, the interpreter's own prefix), else the
standard lib/pythonX.Y/site-packages there, which PYTHONPATH then names."""
import os
import site
import sys
import sysconfig


def install_dir(prefix: str) -> str:
    prefix = os.path.abspath(prefix)
    for d in site.getsitepackages() + [site.getusersitepackages()]:
        rel = os.path.relpath(os.path.abspath(d), prefix)
        if rel.split(os.sep)[0] in ("lib", "lib64"):
            return os.path.abspath(d)
    return sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})


if __name__ == "__main__":
    print(install_dir(sys.argv[1]))
