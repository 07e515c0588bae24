# The man pages tarvind(1) and tarvind-check(1): sphinx-build -b man docs/man OUT.
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
    release = version = re.search(r"set\(TARVIND_VERSION (\S+)\)", f.read()).group(1)
project = "tarvind"
author = "the tarvind developers"
master_doc = "tarvind"
smartquotes = False  # "--help" stays two hyphens
exclude_patterns = ["conf.py"]
man_pages = [
    ("tarvind", "tarvind", "solve argumentation framework tasks (ICCMA EE, SE, DC, DS)", [], 1),
    ("tarvind-check", "tarvind-check", "check a certificate written by tarvind --certify", [], 1),
]
man_show_urls = False
