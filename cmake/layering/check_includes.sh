#!/bin/sh
# The includes' layering (cmake/Layering.cmake):
#
#   check_includes.sh RULES ROOT
#
# reads every C and C++ file of every unit the rules name, under ROOT (the
# source tree, or a copy of it), listed in a CMakeLists.txt or not, and
# prints each include that breaks a rule as FILE:LINE: WHAT, then fails.
set -eu

rules=$(realpath "$1")
root=$2
cd "$root"

list=$(mktemp)
trap 'rm -f "$list"' EXIT
for folder in $(awk '$1 == "unit" && NF >= 3 { print $3 }' "$rules"); do
  [ -d "$folder" ] || continue
  find "$folder" -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' -o -name '*.h' \
    -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' -o -name '*.inc' -o -name '*.ipp' \)
done | LC_ALL=C sort -u >"$list"

LC_ALL=C awk -v rules="$rules" -v list="$list" '
function fail(file, line, text) {
    printf "%s:%d: %s\n", file, line, text
    failures++
}
function exists(path,    got, tmp) {
    if (path in known) return known[path]
    got = (getline tmp < path)
    if (got >= 0) close(path)
    known[path] = got >= 0
    return known[path]
}
# Drops "./" and "dir/.." from a path relative to the root, for the messages.
function tidy(path,    n, part, out, i, k, kept) {
    n = split(path, part, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (part[i] == "." || part[i] == "") continue
        if (part[i] == ".." && k > 0 && kept[k] != "..") { k--; continue }
        kept[++k] = part[i]
    }
    out = ""
    for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") kept[i]
    return out
}
function dirname(path) {
    if (path !~ /\//) return "."
    sub(/\/[^\/]*$/, "", path)
    return path
}
# The unit whose folder holds the file most closely.
function unit_of(file,    u, best, len) {
    best = ""
    len = -1
    for (u in folder)
        if ((file == folder[u] || index(file, folder[u] "/") == 1) && length(folder[u]) > len) {
            best = u
            len = length(folder[u])
        }
    return best
}
# Where the compiler of the unit finds the include, or "".
function resolve(u, file, path, quoted,    i, n, d, v, first) {
    if (quoted && exists(dirname(file) "/" path)) return dirname(file) "/" path
    n = split(sees[u], d, " ")
    for (i = 1; i <= n; i++)
        if (exists(d[i] "/" path)) return d[i] "/" path
    first = path
    sub(/\/.*/, "", first)
    if (path ~ /\// && (" " views[u] " ") ~ (" " first " ") && exists("platform/" path)) return "platform/" path
    return ""
}
# The product file the include would be if it were visible, or "".
function ours(file, path, quoted,    u) {
    if (quoted && exists(dirname(file) "/" path)) return dirname(file) "/" path
    if (path ~ /\// && exists("platform/" path)) return "platform/" path
    for (u in folder)
        if (folder[u] != "" && exists(folder[u] "/" path)) return folder[u] "/" path
    return ""
}
BEGIN {
    while ((getline line < rules) > 0) {
        n = split(line, f, " ")
        rest = ""
        for (i = 3; i <= n; i++) rest = rest (i > 3 ? " " : "") f[i]
        if (f[1] == "unit") folder[f[2]] = rest
        else if (f[1] == "sees") sees[f[2]] = rest
        else if (f[1] == "views") views[f[2]] = rest
        else if (f[1] == "owns") owns[f[2]] = rest
        else if (f[1] == "header") { header[f[2]] = rest; libs[++nlibs] = f[2] }
    }
    close(rules)
    for (lib in header) for (u in owns) if ((" " owns[u] " ") ~ (" " lib " ")) owner[lib] = owner[lib] (owner[lib] == "" ? "" : " and ") u
    while ((getline file < list) > 0) {
        u = unit_of(file)
        lineno = 0
        while ((getline line < file) > 0) {
            lineno++
            if (line !~ /^[ \t]*#[ \t]*include[ \t<"]/) continue
            spec = line
            sub(/^[ \t]*#[ \t]*include[ \t]*/, "", spec)
            quoted = 0
            if (spec ~ /^"/) { quoted = 1; path = substr(spec, 2); sub(/".*/, "", path); shown = "\"" path "\"" }
            else if (spec ~ /^</) { path = substr(spec, 2); sub(/>.*/, "", path); shown = "<" path ">" }
            else { path = spec; sub(/[^A-Za-z0-9_].*/, "", path); shown = path }
            what = "#include " shown
            # 1. Up or sideways by a path: never.
            if (path ~ /^\// || path ~ /(^|\/)\.\.(\/|$)/) {
                fail(file, lineno, what ": an include path goes by \"..\" or from \"/\"; name the header as the unit sees it")
                continue
            }
            # 2. A library from outside: its owner alone.
            lib = ""
            for (i = 1; i <= nlibs; i++) if (path ~ header[libs[i]]) { lib = libs[i]; break }
            if (lib != "") {
                if ((" " owns[u] " ") !~ (" " lib " "))
                    fail(file, lineno, what ": " lib " is for " (owner[lib] == "" ? "no unit" : owner[lib]) " alone, not " u)
                continue
            }
            if (spec !~ /^["<]/) {
                fail(file, lineno, what ": a computed include, which the check cannot follow")
                continue
            }
            # ... and one of ours only where the unit sees it.
            if (resolve(u, file, path, quoted) != "") continue
            found = ours(file, path, quoted)
            if (found != "") fail(file, lineno, what ": " tidy(found) " is not " u "\047s to see")
        }
        close(file)
    }
    if (failures) {
        printf "layering: %d include(s) break the layering (README, \"Layout\")\n", failures
        exit 1
    }
}
' </dev/null
