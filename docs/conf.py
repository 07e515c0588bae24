# The documentation site: sphinx-build docs OUT (docs/build.sh runs every
# builder). TARVIND_BUILD names the CMake build whose tarvind binary and
# Python module the pages document and the doctests run (default: build/ of
# the source tree); TARVIND_DOXYGEN_XML the Doxygen XML of include/.
import os
import re
import sys

DOCS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(DOCS)
BUILD = os.path.abspath(os.environ.get("TARVIND_BUILD", os.path.join(ROOT, "build")))
sys.path.insert(0, os.path.join(BUILD, "python"))


def _version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"set\(TARVIND_VERSION (\S+)\)", f.read()).group(1)


project = "tarvind"
author = "the tarvind developers"
copyright = "the tarvind developers"
release = version = _version()

extensions = ["sphinx.ext.autodoc", "sphinx.ext.doctest", "breathe"]
exclude_patterns = ["man/conf.py"]
# The man pages are built from man/ alone (man/conf.py); here they are pages.
master_doc = "index"
# "--help" stays two hyphens, not a dash.
smartquotes = False
html_theme = "alabaster"
html_theme_options = {"description": "argumentation frameworks, exactly", "page_width": "1160px"}
html_static_path = []
html_copy_source = False
nitpicky = False

breathe_projects = {"tarvind": os.environ.get("TARVIND_DOXYGEN_XML", os.path.join(BUILD, "docs", "doxygen", "xml"))}
breathe_default_project = "tarvind"
breathe_domain_by_extension = {"h": "c", "hpp": "cpp"}
breathe_default_members = ()

autodoc_member_order = "bysource"
autodoc_default_options = {"members": True, "undoc-members": True}

# The doctests run the build's binary from the source tree, as a reader
# would after the README's build: sh("tarvind ...") prints its standard
# output (and standard error when asked), then the exit status if not 0.
doctest_global_setup = f"""
import os, subprocess
ROOT = {ROOT!r}
_env = dict(os.environ, PATH={BUILD!r} + os.pathsep + os.environ.get("PATH", ""))
def sh(command, stderr=False):
    r = subprocess.run(command, shell=True, cwd=ROOT, env=_env, text=True,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    print(r.stdout + (r.stderr if stderr else ""), end="")
    if r.returncode:
        print("status", r.returncode)
os.chdir(ROOT)
"""
