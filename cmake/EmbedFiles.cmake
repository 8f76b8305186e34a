# embed_files(<target> <file>...)
#
# Compiles each file's bytes into <target>. For logo.bmp the generated
# source defines
#
#   extern const unsigned char embedded_logo_bmp[];    // the bytes
#   extern const unsigned long embedded_logo_bmp_size;
#
# (the file name made a C identifier, prefixed with embedded_), which the
# program declares where it uses them. The source is written at build time
# and again whenever the file changes.
#
# Run as a script (cmake -P) it is the generator itself.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  if(size EQUAL 0)
    set(bytes "0")  # a C++ array cannot be empty; the size still says 0
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REPEAT "0x..," 16 line)  # CMake's regular expressions have no {16}
    string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  endif()
  file(WRITE "${OUTPUT}.tmp"
    "// Generated from ${INPUT} by EmbedFiles.cmake.\n"
    "extern const unsigned char ${SYMBOL}[] = {\n    ${bytes}\n};\n"
    "extern const unsigned long ${SYMBOL}_size = ${size};\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

function(embed_files target)
  foreach(file IN LISTS ARGN)
    get_filename_component(input "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(name "${file}" NAME)
    string(MAKE_C_IDENTIFIER "${name}" id)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}/${id}.cpp")
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" "-DINPUT=${input}" "-DOUTPUT=${output}" "-DSYMBOL=embedded_${id}"
              -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
      DEPENDS "${input}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
      COMMENT "Embedding ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE "${output}")
  endforeach()
endfunction()
