#!/bin/sh
# Runs a link command (its arguments) and passes on everything it prints but the notes that the
# C library attaches to dlopen and getpwuid in a static link: the engine calls them knowingly (see
# engine/driver/CMakeLists.txt), and every other message of the linker still shows.
output=$("$@" 2>&1)
status=$?
[ -z "$output" ] || printf '%s\n' "$output" | awk '
    /: in function `/ { held = $0; next }
    /warning: Using .(dlopen|getpwuid). in statically linked applications/ { held = ""; next }
    { if (held != "") print held; held = ""; print }
    END { if (held != "") print held }' >&2
exit $status
