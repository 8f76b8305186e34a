#!/bin/sh
# The libraries' layering (cmake/Layering.cmake):
#
#   check_symbols.sh RULES [FILE=INSTEAD...]
#
# looks at what each unit's static library (and a program's own objects)
# refers to and does not define itself (nm): a symbol another of our
# libraries defines must be one of a unit it uses, and one a library from
# outside defines must be one of a library it owns. FILE=INSTEAD looks at
# INSTEAD in place of FILE, a library or object the rules name. Prints each
# reference that breaks a rule, then fails.
set -eu

rules=$1
shift
NM=${NM:-nm}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The archive each unit is checked in, and the programs' own objects.
awk '$1 == "archive" { print $2, $3 } $1 == "objects" { for (i = 3; i <= NF; i++) print $2, $i }' \
  "$rules" >"$work/archives"
for swap in "$@"; do
  awk -v f="${swap%%=*}" -v r="${swap#*=}" '$2 == f { $2 = r } { print }' "$work/archives" >"$work/swapped"
  mv "$work/swapped" "$work/archives"
done

# Who defines what: our libraries first, then those from outside, the first
# definition winning. Weak definitions (inline functions, templates) are
# every user's own and name no owner.
while read -r unit archive; do
  [ -f "$archive" ] || { echo "layering: $archive, of $unit, is not built" >&2; exit 1; }
  "$NM" -g --defined-only "$archive" |
    awk -v u="$unit" 'NF == 3 && $2 ~ /^[TDBRGS]$/ { print "D", $3, u }'
done <"$work/archives" >"$work/defined"
awk '$1 == "extern" { print $2, $3 }' "$rules" | while read -r lib so; do
  [ -f "$so" ] || continue
  "$NM" -D --defined-only "$so" |
    awk -v l="$lib" 'NF == 3 && $2 ~ /^[TDBRGSWVi]$/ { s = $3; sub(/@.*/, "", s); print "D", s, "lib:" l }'
done >>"$work/defined"
# What each library refers to, and in which of its objects.
while read -r unit archive; do
  "$NM" -g -A --undefined-only "$archive" |
    awk -v u="$unit" '$(NF - 1) == "U" { m = $1; sub(/:$/, "", m); sub(/.*:/, "", m); sub(/.*\//, "", m); print "U", $NF, u, m }'
done <"$work/archives" >"$work/used"

cat "$work/defined" "$work/used" | awk -v rules="$rules" '
BEGIN {
    while ((getline line < rules) > 0) {
        n = split(line, f, " ")
        rest = ""
        for (i = 3; i <= n; i++) rest = rest " " f[i]
        if (f[1] == "uses") allowed[f[2]] = allowed[f[2]] " " f[2] rest " "
        else if (f[1] == "owns") for (i = 3; i <= n; i++) allowed[f[2]] = allowed[f[2]] " lib:" f[i] " "
    }
    close(rules)
}
$1 == "D" { if (!($2 in owner)) owner[$2] = $3; next }
$1 == "U" {
    o = owner[$2]
    if (o == "" || o == $3 || index(allowed[$3], " " o " ")) next
    key = $3 " " $2 " " $4
    if (key in seen) next
    seen[key] = 1
    print $3 "\t" $4 "\t" $2 "\t" o
}
' >"$work/broken"

if [ -s "$work/broken" ]; then
  # Demangled for the reader, a line each.
  cut -f3 "$work/broken" | c++filt >"$work/names" 2>/dev/null || cut -f3 "$work/broken" >"$work/names"
  paste "$work/broken" "$work/names" | awk -F '\t' -v rules="$rules" '
  BEGIN {
      while ((getline line < rules) > 0) {
          n = split(line, f, " ")
          if (f[1] != "uses") continue
          rest = ""
          for (i = 3; i <= n; i++) rest = rest (i > 3 ? ", " : "") f[i]
          uses[f[2]] = rest == "" ? "nothing of ours" : rest
      }
  }
  {
      o = $4
      if (o ~ /^lib:/) what = "the library " substr(o, 5) ", which " $1 " does not own"
      else what = o ", which " $1 " may not use (it uses " uses[$1] ")"
      printf "%s (%s): refers to %s, defined by %s\n", $1, $2, $5, what
  }'
  echo "layering: $(wc -l <"$work/broken") reference(s) break the layering (README, \"Layout\")"
  exit 1
fi
