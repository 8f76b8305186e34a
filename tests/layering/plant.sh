#!/bin/sh
# One case of the layering's tests (cmake/Layering.cmake):
#
#   plant.sh CASE RULES SOURCE_DIR BUILD_DIR
#
# copies the product's folders to a scratch directory, plants the case's
# violation in the copy (nothing, for the clean cases) and runs the check
# the build runs: the include scan on the copy or, for a symbol case, the
# symbol check with the planted file compiled as the build compiles it and
# put in a copy of its library. A planted case passes when the check fails
# and names what was planted; a clean case when the check passes.
set -eu

case_name=$1
rules=$2
src=$3
build=$4
here=$(cd "$(dirname "$0")" && pwd)
checks=$here/../../cmake/layering

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
mkdir "$tree"
for folder in $(awk '$1 == "unit" && NF >= 3 { print $3 }' "$rules" | sort -u); do
  [ -d "$src/$folder" ] || continue
  mkdir -p "$tree/$(dirname "$folder")"
  [ -e "$tree/$folder" ] || cp -R "$src/$folder" "$tree/$folder"
done

# A source of the folder, for the cases that need one but not which: the
# first by name, so that the case outlives a file's renaming.
pick() {
  (cd "$tree" && ls "$1"/*.cpp | LC_ALL=C sort | head -n 1)
}
# A call of the first function UNIT's library defines, by its symbol, so
# that the case needs no header and outlives any function's renaming.
call_one_of() {
  archive=$(awk -v u="$1" '$1 == "archive" && $2 == u { print $3 }' "$rules")
  symbol=$(nm -g --defined-only "$archive" | awk '$2 == "T" { print $3; exit }')
  printf 'extern "C" void layering_target() __asm__("%s");\nvoid layering_planted() { layering_target(); }\n' "$symbol"
}
# Puts TEXT at the top of FILE in the copy (after nothing: includes first).
plant_top() {
  { printf '%s\n' "$2"; cat "$tree/$1"; } >"$scratch/planted" && mv "$scratch/planted" "$tree/$1"
  planted=$1
}
# Puts TEXT at the end of FILE in the copy.
plant_end() {
  printf '\n%s\n' "$2" >>"$tree/$1"
  planted=$1
}
# A new file no CMakeLists.txt names.
plant_new() {
  mkdir -p "$(dirname "$tree/$1")"
  printf '%s\n' "$2" >"$tree/$1"
  planted=$1
}

kind=includes
expect=""          # what the check's report must name, besides the file
unit="" object=""  # for a symbol case: whose library, and the planted file
planted=""
case $case_name in
  # 1. No include path with "..".
  includes.clean) ;;
  includes.core_dotdot_gpi)
    plant_top platform/core/window.cpp '#include "../gpi/colors.h"' ;;
  includes.core_dotdot_startup)
    plant_top platform/core/window.cpp '#include "../startup/close_signal.h"' ;;
  includes.core_dotdot_inside)
    plant_top platform/core/window.cpp '#include "core/../gpi/colors.h"' ;;
  includes.dos_dotdot_controls)
    plant_top platform/dos/drive_calls.cpp '#include "../controls/help_hook.h"' ;;
  includes.monitor_dotdot_installer)
    plant_top monitor/gauge.cpp '#include "../installer/install_state.h"' ;;
  includes.stray_file)
    plant_new platform/core/stray.cpp '#include "../gpi/colors.h"' ;;
  includes.absolute)
    plant_top "$(pick common)" "#include \"$src/platform/gpi/colors.h\"" ;;
  # 2. A library from outside in its owner alone; ours where the unit sees it.
  headers.monitor_sdl)
    plant_top monitor/gauge.cpp '#include <SDL2/SDL.h>'; expect=sdl2 ;;
  headers.core_sdl)
    plant_top platform/core/window.cpp '#include <SDL.h>'; expect=sdl2 ;;
  headers.installer_x11)
    plant_top "$(pick installer)" '#include <X11/Xlib.h>'; expect=x11 ;;
  headers.controls_freetype)
    plant_top "$(pick platform/controls)" '#include <ft2build.h>
#include FT_FREETYPE_H'; expect=freetype ;;
  headers.help_fontconfig)
    plant_top "$(pick platform/help)" '#include <fontconfig/fontconfig.h>'; expect=fontconfig ;;
  headers.common_libmount)
    plant_top "$(pick common)" '#include <libmount/libmount.h>'; expect=mount ;;
  headers.core_png)
    plant_top "$(pick platform/core)" '#include <png.h>'; expect=png ;;
  headers.drivers_png)
    plant_new platform/drivers/sdl/stray_png.h '#include <png.h>'; expect=png ;;
  headers.core_controls)
    plant_top platform/core/window.cpp '#include "controls/frame.h"'; expect=platform/controls/frame.h ;;
  headers.monitor_installer)
    plant_top monitor/gauge.cpp '#include "install_state.h"'; expect=installer/install_state.h ;;
  headers.installer_monitor)
    plant_top "$(pick installer)" '#include "gauge.h"'; expect=monitor/gauge.h ;;
  headers.common_monitor)
    plant_top "$(pick common)" '#include "monitor_state.h"'; expect=monitor/monitor_state.h ;;
  headers.monitor_internals)
    plant_top monitor/gauge.cpp '#include "core/window.h"'; expect=platform/core/window.h ;;
  # 3. No call up or sideways, nor into a library from outside one does not own.
  symbols.clean)
    kind=symbols unit=core object=platform/core/window.cpp ;;
  symbols.core_calls_controls)
    kind=symbols unit=core object=platform/core/window.cpp expect=WinMessageBox
    plant_end "$object" '#include "pmctl.h"
void layering_planted() { WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "", "", 0, MB_OK); }' ;;
  symbols.dos_calls_controls)
    kind=symbols unit=dos object=platform/dos/drive_calls.cpp expect=WinMessageBox
    plant_end "$object" '#include "pmctl.h"
void layering_planted() { WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "", "", 0, MB_OK); }' ;;
  symbols.gpi_calls_png)
    kind=symbols unit=gpi object=$(pick platform/gpi) expect=png_get_libpng_ver
    plant_end "$object" 'extern "C" const char* png_get_libpng_ver(const void*);
const char* layering_planted() { return png_get_libpng_ver(nullptr); }' ;;
  symbols.monitor_calls_sdl)
    kind=symbols unit=monitor object=monitor/gauge.cpp expect=SDL_GetTicks
    plant_end "$object" 'extern "C" unsigned SDL_GetTicks(void);
unsigned layering_planted() { return SDL_GetTicks(); }' ;;
  symbols.monitor_main_calls_sdl)
    kind=symbols unit=monitor object=monitor/main.cpp expect=SDL_GetTicks
    plant_end "$object" 'extern "C" unsigned SDL_GetTicks(void);
unsigned layering_planted() { return SDL_GetTicks(); }' ;;
  symbols.installer_main_calls_monitor)
    kind=symbols unit=installer object=installer/main.cpp expect="defined by monitor,"
    plant_end "$object" "$(call_one_of monitor)" ;;
  symbols.monitor_calls_installer)
    kind=symbols unit=monitor object=monitor/gauge.cpp expect="defined by installer,"
    plant_end "$object" "$(call_one_of installer)" ;;
  *) echo "plant.sh: no case $case_name" >&2; exit 2 ;;
esac

if [ "$kind" = includes ]; then
  set +e
  sh "$checks/check_includes.sh" "$rules" "$tree" >"$scratch/report" 2>&1
  status=$?
  set -e
else
  # The planted file compiled with the build's own command for it, the
  # object put in a copy of the unit's library in place of the real one.
  line=$(grep -n "^  \"file\": \"$src/$object\"$" "$build/compile_commands.json" | cut -d: -f1)
  [ -n "$line" ] || { echo "plant.sh: $object is in no compile command of $build" >&2; exit 2; }
  json=$(sed -n "$((line - 1))p" "$build/compile_commands.json")
  dir=$(sed -n "$((line - 2))p" "$build/compile_commands.json" | sed 's/^  "directory": "//; s/",$//')
  command=$(printf '%s\n' "$json" | sed 's/^  "command": "//; s/",$//; s/\\\\/\x01/g; s/\\"/"/g; s/\x01/\\/g')
  member=$(basename "$object").o
  built=$(printf '%s\n' "$command" | sed 's|.* -o \([^ ]*\) .*|\1|')
  # Quicker than the build's optimisation, and the same references.
  command=$(printf '%s\n' "$command" | sed "s| -o [^ ]* | -o $scratch/$member |; s| -c [^ ]*\$| -c $tree/$object -O1 -g0|")
  (cd "$dir" && sh -c "$command") || { echo "plant.sh: $object does not compile" >&2; exit 2; }
  if grep -q "^objects $unit .*$dir/$built" "$rules"; then
    # A program's own object, checked as it is.
    swap="$dir/$built=$scratch/$member"
  else
    archive=$(awk -v u="$unit" '$1 == "archive" && $2 == u { print $3 }' "$rules")
    cp "$archive" "$scratch/lib.a"
    ar r "$scratch/lib.a" "$scratch/$member" 2>/dev/null
    swap="$archive=$scratch/lib.a"
  fi
  set +e
  sh "$checks/check_symbols.sh" "$rules" "$swap" >"$scratch/report" 2>&1
  status=$?
  set -e
fi

cat "$scratch/report"
if [ -z "$planted" ] && [ "$kind" = includes ] || [ "$case_name" = symbols.clean ]; then
  [ "$status" -eq 0 ] || { echo "FAILED: the check fails on the tree as it is"; exit 1; }
  echo "passed: the check passes on the tree as it is"
  exit 0
fi
[ "$status" -ne 0 ] || { echo "FAILED: the check passes with the violation planted"; exit 1; }
if [ "$kind" = includes ]; then
  grep -q "^$planted:" "$scratch/report" || { echo "FAILED: the report does not name $planted"; exit 1; }
else
  grep -q "^$unit ($member)" "$scratch/report" || { echo "FAILED: the report does not name $unit ($member)"; exit 1; }
fi
[ -z "$expect" ] || grep -qF "$expect" "$scratch/report" || { echo "FAILED: the report does not name $expect"; exit 1; }
echo "passed: the check fails with the violation planted"
