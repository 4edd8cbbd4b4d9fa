#!/usr/bin/env python3
"""Makes the tests' installation root from the staged sample installation.

    make_test_root.py SAMPLE_ROOT TEST_ROOT

The sample installation names the maker's sites, preset feeds, help pages and literature search
sites on the web; no test may reach them. The test root is the sample installation with every
such address in its text files turned into one on this machine where nothing answers
(http://127.0.0.1:9/ followed by the old host and path), so that a program under test that
follows one fails at once, without leaving the machine. Every other file is the same file (a hard link,
or a copy where the file system has none), the programs included, so that an application started
from here takes its bundle, and the "hosts" file beside it, from here: each folder that holds
application bundles gets one naming this machine, in place of the maker's site the applications
know by heart (news, updates). A test that needs an address to answer serves it itself.
"""
import fcntl
import os
import re
import shutil
import sys

# Addresses that name a format, never a place a program fetches.
KEPT_HOSTS = {"www.apple.com", "www.w3.org", "schemas.openxmlformats.org", "purl.oclc.org",
              "schemas.microsoft.com", "ns.adobe.com", "127.0.0.1", "localhost"}
# The files a program reads addresses from (licence texts and word lists keep theirs).
TEXT_SUFFIXES = {".plist", ".html", ".htm", ".xml", ".ini", ".css", ".js", ".strings", ".desktop"}
ADDRESS = re.compile(rb"https?://([A-Za-z0-9.-]+)(:[0-9]+)?")
HERE = b"http://127.0.0.1:9/"


def rewritten(data, sample, test):
    def local(match):
        host = match.group(1).decode("ascii").lower()
        if host in KEPT_HOSTS or host.startswith("127."):
            return match.group(0)
        return HERE + match.group(1)
    # A file that names where the installation lies (a desktop entry's program) names this one.
    return ADDRESS.sub(local, data).replace(sample.encode() + b"/", test.encode() + b"/")


def mirror(source, target, sample, test):
    os.makedirs(target, exist_ok=True)
    entries = list(os.scandir(source))
    if any(e.name.endswith(".app") and e.is_dir() for e in entries) and not any(e.name == "hosts" for e in entries):
        with open(os.path.join(target, "hosts"), "w") as f:
            f.write(HERE.decode("ascii").rstrip("/") + "\n")
    for entry in entries:
        to = os.path.join(target, entry.name)
        if entry.is_symlink():
            os.symlink(os.readlink(entry.path), to)
        elif entry.is_dir():
            mirror(entry.path, to, sample, test)
        elif os.path.splitext(entry.name)[1].lower() in TEXT_SUFFIXES:
            with open(entry.path, "rb") as f:
                data = f.read()
            changed = rewritten(data, sample, test)
            if changed == data:
                link(entry.path, to)
            else:
                with open(to, "wb") as f:
                    f.write(changed)
                shutil.copymode(entry.path, to)
        else:
            link(entry.path, to)


def link(source, to):
    try:
        os.link(source, to)
    except OSError:
        shutil.copy2(source, to)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sample, test = (os.path.abspath(p) for p in sys.argv[1:])
    if not os.path.isdir(os.path.join(sample, "Library")):
        sys.exit(f"no sample installation in {sample}: build the target sample_root first")
    # Made beside and swapped in whole: a program never sees half a root. One maker at a time.
    lock = open(test + ".lock", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    fresh = test + ".new"
    shutil.rmtree(fresh, ignore_errors=True)
    os.makedirs(fresh)
    for entry in os.scandir(sample):
        to = os.path.join(fresh, entry.name)
        if entry.is_dir() and not entry.is_symlink():
            mirror(entry.path, to, sample, test)
        else:
            link(entry.path, to)
    old = test + ".old"
    shutil.rmtree(old, ignore_errors=True)
    if os.path.lexists(test):
        os.rename(test, old)
    os.rename(fresh, test)
    shutil.rmtree(old, ignore_errors=True)


if __name__ == "__main__":
    main()
