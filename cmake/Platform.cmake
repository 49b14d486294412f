# Per-platform sources by name: a file whose name (or last "_" part of it)
# is one platform's tag is built on that platform only; every other file is
# shared. download_curl.cpp and pixbuf.cpp are Linux's, gdiplus.cpp and
# instance_lock_win32.cpp are Windows's.
set(LANQUE_LINUX_TAGS linux glib curl pixbuf libjpeg)
set(LANQUE_WIN32_TAGS win32 wininet gdiplus)

if(WIN32)
  set(LANQUE_FOREIGN_TAGS ${LANQUE_LINUX_TAGS})
else()
  set(LANQUE_FOREIGN_TAGS ${LANQUE_WIN32_TAGS})
endif()

# lanque_platform_sources(<out var> <glob>...): the .cpp files the globs find
# (relative to the current source folder), less the other platform's.
function(lanque_platform_sources out)
  set(globs)
  foreach(pattern IN LISTS ARGN)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${globs})
  set(kept)
  foreach(file IN LISTS found)
    get_filename_component(stem ${file} NAME_WE)
    string(REGEX REPLACE "^.*_" "" tag ${stem})
    if(NOT tag IN_LIST LANQUE_FOREIGN_TAGS)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()
