# The layering the build enforces (README, "Layout"). Every product folder
# (platform/, monitor/, installer/, common/, demo/) is a unit; three checks
# run in every build and fail it at the first violation:
#
#   includes  (cmake/layering/check_includes.sh, every file of every unit,
#             listed in a CMakeLists.txt or not)
#     1. no include path with a ".." in it, nor an absolute one;
#     2. a header of a library from outside (SDL, X11, xcb, FreeType,
#        fontconfig, libmount, libblkid, libsystemd, libpng) only in the
#        unit that owns it, and none in the programs; a header of ours only where the unit's
#        compiler could find it: a service sees those below it, a program
#        the public headers, common/ and its own, never the other
#        program's.
#   symbols   (cmake/layering/check_symbols.sh, the static libraries)
#     3. no library calls or reads what a unit it may not use defines (a
#        service above or beside it, the other program) nor a library from
#        outside that it does not own.
#
# The rules are written to build/layering/rules; tests/layering plants a
# violation of each kind in a scratch copy and expects the check to fail.

set(LAYERING_DIR ${CMAKE_CURRENT_LIST_DIR}/layering)
set(LAYERING_RULES ${PROJECT_BINARY_DIR}/layering/rules)

# Every unit's rules, a line each, collected as the folders are configured.
function(layering_rule)
  list(JOIN ARGN " " line)
  set_property(GLOBAL APPEND PROPERTY layering_rules "${line}")
endfunction()

# layering_unit(NAME FOLDER dir [SEES dir...] [VIEWS service...] [USES unit...]
#               [OWNS library...] [ARCHIVE target] [OBJECTS target...])
#   FOLDER   the unit's files, relative to the source root, every file below
#            it (a unit inside it, such as platform/core inside platform,
#            takes its own);
#   SEES     the folders its quoted includes are looked up in, as its
#            compiler does (besides the including file's own);
#   VIEWS    the services whose "service/header.h" it sees (platform's
#            folders of links);
#   USES     the units whose symbols its library may refer to;
#   OWNS     the libraries from outside whose headers and symbols it may use;
#   ARCHIVE  its static library, for the symbol check;
#   OBJECTS  programs whose own objects (main.cpp) are the unit's too.
function(layering_unit name)
  cmake_parse_arguments(arg "" "FOLDER;ARCHIVE" "SEES;VIEWS;USES;OWNS;OBJECTS" ${ARGN})
  layering_rule(unit ${name} ${arg_FOLDER})
  layering_rule(sees ${name} ${arg_SEES})
  layering_rule(views ${name} ${arg_VIEWS})
  layering_rule(uses ${name} ${arg_USES})
  layering_rule(owns ${name} ${arg_OWNS})
  if(arg_ARCHIVE AND TARGET ${arg_ARCHIVE})
    layering_rule(archive ${name} $<TARGET_FILE:${arg_ARCHIVE}>)
    set_property(GLOBAL APPEND PROPERTY layering_archives ${arg_ARCHIVE})
  endif()
  foreach(program ${arg_OBJECTS})
    if(TARGET ${program})
      layering_rule(objects ${name} "$<JOIN:$<TARGET_OBJECTS:${program}>, >")
      set_property(GLOBAL APPEND PROPERTY layering_archives ${program})
    endif()
  endforeach()
endfunction()

# The libraries from outside: who owns each, the header paths that are its
# (an extended regular expression on what the include names), and for
# those the build links, the shared library whose symbols are its.
set(layering_owner_sdl2 drivers)
set(layering_owner_x11 drivers)
set(layering_owner_xcb drivers)
# The sound libraries are loaded at the first tone, so only their headers.
set(layering_owner_pulse drivers)
set(layering_owner_alsa drivers)
set(layering_owner_freetype gpi)
set(layering_owner_fontconfig gpi)
set(layering_owner_mount dos)
set(layering_owner_blkid dos)
set(layering_owner_systemd wp)
set(layering_owner_png testing)
layering_rule(header sdl2 "^SDL2?/|^SDL(_[A-Za-z0-9_]+)?\\.h$")
layering_rule(header x11 "^X11/")
layering_rule(header xcb "^xcb/|^xkbcommon/")
layering_rule(header pulse "^pulse/")
layering_rule(header alsa "^alsa/")
layering_rule(header freetype "^ft2build\\.h$|^freetype2?/|^FT_[A-Z0-9_]+_H$")
layering_rule(header fontconfig "^fontconfig/")
layering_rule(header mount "^libmount/|^libmount\\.h$")
layering_rule(header blkid "^blkid/|^blkid\\.h$")
layering_rule(header systemd "^systemd/")
layering_rule(header png "^png\\.h$|^pngconf\\.h$|^pnglibconf\\.h$|^libpng[0-9]*/")

# layering_extern(LIBRARY file...): the shared library (the first file) the
# build links for LIBRARY, whose symbols are LIBRARY's.
function(layering_extern lib so)
  layering_rule(extern ${lib} ${so})
endfunction()

# Which of them a unit owns.
function(layering_owned_by unit out)
  set(owned "")
  foreach(lib sdl2 x11 xcb pulse alsa freetype fontconfig mount blkid systemd png)
    if(layering_owner_${lib} STREQUAL unit)
      list(APPEND owned ${lib})
    endif()
  endforeach()
  set(${out} ${owned} PARENT_SCOPE)
endfunction()

# A service of platform/: platform/NAME, its library platform_NAME; it sees
# the public headers and, through its folder of links, its own and those of
# the services it uses.
function(layering_service name)
  cmake_parse_arguments(arg "" "" "USES" ${ARGN})
  layering_owned_by(${name} owned)
  layering_unit(${name} FOLDER platform/${name} SEES platform/include
    VIEWS ${name} ${arg_USES} USES ${arg_USES} OWNS ${owned} ARCHIVE platform_${name})
  set_property(GLOBAL APPEND PROPERTY layering_services ${name})
endfunction()

# Called once every folder is configured: the units that are not services,
# the rules file, the checks of every build and their tests.
function(layering_checks)
  get_property(services GLOBAL PROPERTY layering_services)
  # Anything in platform/ outside a service (a folder of its own, a file at
  # the top) is no unit's and may include nothing of ours.
  layering_unit(platform FOLDER platform)
  layering_unit(include FOLDER platform/include SEES platform/include)
  # The platform's own tests, benchmarks and fuzz targets see all of it.
  layering_owned_by(testing owned)
  layering_unit(testing FOLDER platform/testing SEES platform platform/include
    VIEWS ${services} USES ${services} OWNS ${owned} ARCHIVE platform_testing)
  layering_unit(common FOLDER common SEES common platform/include
    USES ${services} ARCHIVE common)
  layering_unit(monitor FOLDER monitor SEES monitor monitor/resources common platform/include
    USES common ${services} ARCHIVE monitor_core OBJECTS orvmon)
  # The help library's check, a build tool, reads the help manager's own.
  layering_unit(monitor_tools FOLDER monitor/tools
    SEES monitor monitor/resources common platform platform/include)
  layering_unit(installer FOLDER installer SEES installer common platform/include
    USES common ${services} ARCHIVE installer_core OBJECTS installer)
  layering_unit(demo FOLDER demo SEES demo platform/include USES ${services} OBJECTS platform_demo)
  get_property(rules GLOBAL PROPERTY layering_rules)
  list(JOIN rules "\n" text)
  file(GENERATE OUTPUT ${LAYERING_RULES} CONTENT "${text}\n")

  # Includes: a scan of every file, in every build (it takes a moment).
  add_custom_target(layering_includes ALL
    COMMAND sh ${LAYERING_DIR}/check_includes.sh ${LAYERING_RULES} ${PROJECT_SOURCE_DIR}
    COMMENT "Checking the layering of the includes"
    VERBATIM)
  # Symbols: whenever a library is built again.
  get_property(archives GLOBAL PROPERTY layering_archives)
  set(stamp ${PROJECT_BINARY_DIR}/layering/symbols.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND sh ${LAYERING_DIR}/check_symbols.sh ${LAYERING_RULES}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${archives} ${LAYERING_DIR}/check_symbols.sh ${LAYERING_RULES}
    COMMENT "Checking the layering of the libraries' symbols"
    VERBATIM)
  add_custom_target(layering_symbols ALL DEPENDS ${stamp})
endfunction()
