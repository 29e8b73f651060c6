# Run by `cmake --install` first (STEP begin) and last (STEP end): keeps the record that
# `make uninstall` works from (cmake/uninstall.cmake), apart from CMake's own
# install_manifest.txt, which every package CPack makes overwrites with the package's paths.
#
# RECORD.dirs lists the directories the install made: those of DIRS under the prefix that did
# not exist before it, with their missing parents. A second install under the same DESTDIR
# adds to the list, since it finds them made. RECORD.files lists the files the install put
# in place. Both give paths without DESTDIR, as CMake's manifest does, and their first line
# is the DESTDIR they were made under.
if("$ENV{DESTDIR}" MATCHES "/_CPack_Packages/")
  return()  # a package being made, not an install
endif()
set(destdir "$ENV{DESTDIR}")
string(REGEX REPLACE "/+$" "" destdir "${destdir}")

if(STEP STREQUAL "begin")
  set(made "")
  if(EXISTS "${RECORD}.dirs")
    file(STRINGS "${RECORD}.dirs" lines)
    list(POP_FRONT lines recorded_destdir)
    if(recorded_destdir STREQUAL "DESTDIR=${destdir}")
      set(made ${lines})
    endif()
  endif()
  foreach(dir IN LISTS DIRS)
    set(path "${CMAKE_INSTALL_PREFIX}/${dir}")
    cmake_path(NORMAL_PATH path)
    string(REGEX REPLACE "/+$" "" path "${path}")
    while(NOT path STREQUAL "" AND NOT path STREQUAL "/" AND NOT EXISTS "${destdir}${path}")
      list(APPEND made "${path}")
      cmake_path(GET path PARENT_PATH path)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES made)
  list(PREPEND made "DESTDIR=${destdir}")
  list(JOIN made "\n" text)
  file(WRITE "${RECORD}.dirs" "${text}\n")
elseif(STEP STREQUAL "end")
  set(files ${CMAKE_INSTALL_MANIFEST_FILES})
  list(PREPEND files "DESTDIR=${destdir}")
  list(JOIN files "\n" text)
  file(WRITE "${RECORD}.files" "${text}\n")
endif()
