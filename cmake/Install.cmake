# Where `make install` and the package put things, the Debian way:
#   bin/orvmon                      the monitor
#   lib/orvane/install              the installer, for distribution directories;
#                                   never bin/install, which is install(1)
#   lib/orvane/drivers/             the desktop drivers, orvane-driver-NAME.so
#   share/orvane/ORVMON.HLP         the help library, found through $XDG_DATA_DIRS
#   share/applications/, share/icons/hicolor/, share/metainfo/, share/man/
#   lib/systemd/user/ under /usr, else share/systemd/user/: the check's
#                                   timer and service, off until enabled
include(GNUInstallDirs)

# One name for the desktop entry, the icon and the AppStream component.
set(ORVANE_APP_ID org.orvane.orvmon)
# The project has no web site of its own yet: the default is in the domain of
# its mail address, reserved so that it can never lead to anyone else's.
set(ORVANE_HOMEPAGE "https://orvane.c-seed-ee244e13.example/" CACHE STRING
    "The project's web address, for AppStream and the package")

function(orvane_install_rules)
  set(dist ${PROJECT_SOURCE_DIR}/dist)
  set(out ${PROJECT_BINARY_DIR}/package)

  # The newest changelog entry is the release: its date goes into the manual
  # pages and AppStream, and its version must be the project's.
  file(STRINGS ${dist}/debian/changelog changelog)
  list(GET changelog 0 newest)
  string(REGEX MATCH "^orvane \\(([^)]*)\\)" _ "${newest}")
  if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(WARNING "dist/debian/changelog begins with version ${CMAKE_MATCH_1}, the project is "
                    "${PROJECT_VERSION}: add an entry for it before making a package")
  endif()
  foreach(line IN LISTS changelog)
    if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      set(day ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_3})
      set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
      list(FIND months ${CMAKE_MATCH_2} month)
      math(EXPR month "${month} + 1")
      string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
      string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
      set(ORVANE_RELEASE_DATE ${year}-${month}-${day})
      break()
    endif()
  endforeach()

  if(TARGET orvmon)
    install(TARGETS orvmon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  if(TARGET installer)
    install(TARGETS installer RUNTIME DESTINATION lib/orvane)
  endif()
  # Where the programs look for them, from bin/ and from lib/orvane/.
  get_property(plugins GLOBAL PROPERTY orvane_driver_plugins)
  install(TARGETS ${plugins} LIBRARY DESTINATION lib/orvane/drivers)
  # The drivers the programs show their windows without, whose libraries the
  # package only recommends (scripts/deb).
  get_property(optional GLOBAL PROPERTY orvane_optional_driver_plugins)
  set(names "")
  foreach(plugin ${optional})
    string(APPEND names "${plugin}.so\n")
  endforeach()
  file(CONFIGURE OUTPUT ${out}/debian/optional-drivers CONTENT "${names}")
  # The library as the build checked it against the monitor's help table.
  if(TARGET orvmon_help)
    install(FILES ${ORVMON_HELP_LIBRARY} DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane)
  endif()

  install(FILES ${dist}/${ORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${dist}/${ORVANE_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  configure_file(${dist}/${ORVANE_APP_ID}.metainfo.xml.in ${out}/${ORVANE_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${out}/${ORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The AppStream screenshot, ready to publish at the address the metainfo
  # gives; a test keeps it the picture the monitor draws.
  configure_file(${dist}/screenshots/orvmon-main-window.png
                 ${out}/screenshots/orvmon-main-window.png COPYONLY)

  # The user timer that runs orvmon --check. The service names the program
  # by its full path, known only once `cmake --install --prefix` is run.
  # Under /usr the units go where packages put them; under any other prefix
  # to share/systemd/user, which the user's systemd reads from ~/.local
  # (XDG_DATA_HOME) and /usr/local (XDG_DATA_DIRS) alike.
  # Made straight at its place: written into the build directory, it would
  # be left there owned by root after `sudo make install`.
  if(TARGET orvmon)
    install(CODE "
      if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(unit_dir \${CMAKE_INSTALL_PREFIX}/lib/systemd/user)
      else()
        set(unit_dir \${CMAKE_INSTALL_PREFIX}/share/systemd/user)
      endif()
      set(ORVMON_PROGRAM \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvmon)
      message(STATUS \"Installing: \$ENV{DESTDIR}\${unit_dir}/orvmon-check.service\")
      configure_file(${dist}/systemd/orvmon-check.service.in \$ENV{DESTDIR}\${unit_dir}/orvmon-check.service @ONLY)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${unit_dir}/orvmon-check.service)
      file(INSTALL DESTINATION \${unit_dir} TYPE FILE FILES ${dist}/systemd/orvmon-check.timer)")
  endif()

  # What scripts/deb needs besides the install tree.
  configure_file(${dist}/debian/control.in ${out}/debian/control @ONLY)
  foreach(file changelog copyright lintian-overrides)
    if(EXISTS ${dist}/debian/${file})
      configure_file(${dist}/debian/${file} ${out}/debian/${file} COPYONLY)
    endif()
  endforeach()

  foreach(page orvmon.1 orvane-install.1 orvane-ins.5)
    configure_file(${dist}/man/${page}.in ${out}/man/${page} @ONLY)
    string(REGEX REPLACE ".*\\." "" section ${page})
    install(FILES ${out}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()

  # The 32 x 32 icon enlarged pel for pel, so it stays the crisp picture it
  # is. No smaller sizes: taking every other pel drops its one-pel lines, and
  # a desktop shrinks the 32 x 32 better than that.
  find_program(MAGICK_CONVERT convert)
  if(MAGICK_CONVERT)
    set(icon ${PROJECT_SOURCE_DIR}/monitor/resources/orvmon.png)
    set(icons)
    foreach(size 32 48 64 128 256)
      set(png ${out}/icons/${size}x${size}/apps/${ORVANE_APP_ID}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons/${size}x${size}/apps
        # Without dates in the file, the same picture makes the same bytes.
        COMMAND ${MAGICK_CONVERT} ${icon} -sample ${size}x${size} -strip
                -define png:exclude-chunk=date,time PNG32:${png}
        DEPENDS ${icon} VERBATIM)
      list(APPEND icons ${png})
    endforeach()
    add_custom_target(orvane_icons ALL DEPENDS ${icons})
    install(DIRECTORY ${out}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  else()
    message(WARNING "ImageMagick's convert is missing (scripts/bootstrap installs it): "
                    "make install will install no icons")
  endif()
endfunction()

# The rules name the programs, which exist only once every folder is read.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orvane_install_rules)
