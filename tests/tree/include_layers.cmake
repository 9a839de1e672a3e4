# Fails when a source folder includes one of a higher layer, or a folder other than the
# platform includes an operating system's header (SDL, POSIX, Windows, the browser's).
# The layers, from the top: app (and main.cpp), screens, sound/text/scene, core,
# engine3d/display/audio/data, platform. Folders of one layer may include each other.
#   cmake -DSOURCE_DIR=path/to/src -P include_layers.cmake
cmake_minimum_required(VERSION 3.20)

set(layer_app 0)
set(layer_screens 1)
set(layer_sound 2)
set(layer_text 2)
set(layer_scene 2)
set(layer_core 3)
set(layer_engine3d 4)
set(layer_display 4)
set(layer_audio 4)
set(layer_data 4)
set(layer_platform 5)

# Headers of the systems themselves, which only src/platform/ may use.
set(system_headers
    "^SDL[^/]*\\.h$" "^SDL2/" "^emscripten" "^fontconfig/"
    "^(windows|winbase|winuser|winsock2?|ws2tcpip|shellapi|shlobj|shlwapi|objbase|direct|io|tchar|process)\\.h$"
    "^(unistd|fcntl|dirent|strings|poll|pwd|grp|dlfcn|termios|pthread|spawn|syslog|signal|libgen)\\.h$"
    "^(sys|netinet|arpa)/")

get_filename_component(base "${SOURCE_DIR}" NAME)
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.c")
list(SORT files)
set(problems 0)
foreach(file IN LISTS files)
  if(file MATCHES "^([a-z0-9_]+)/")
    set(folder "${CMAKE_MATCH_1}")
  else()
    set(folder app)  # main.cpp and whatever else stands at the top
  endif()
  if(NOT DEFINED layer_${folder})
    message(NOTICE "${base}/${file}: the folder '${folder}' has no layer; give it one here and in the docs")
    math(EXPR problems "${problems} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "include[ \t]*\"([a-z0-9_]+)/[^\"]*\"")
      set(target "${CMAKE_MATCH_1}")
      if(DEFINED layer_${target} AND layer_${target} LESS layer_${folder})
        message(NOTICE "${base}/${file}: ${line} (${folder} may not include ${target}, a higher layer)")
        math(EXPR problems "${problems} + 1")
      endif()
    elseif(NOT folder STREQUAL "platform" AND line MATCHES "include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      foreach(pattern IN LISTS system_headers)
        if(header MATCHES "${pattern}")
          message(NOTICE "${base}/${file}: ${line} (only src/platform/ talks to the system)")
          math(EXPR problems "${problems} + 1")
          break()
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}")
endif()
if(problems GREATER 0)
  message(FATAL_ERROR "${problems} includes break the layers")
endif()
message(STATUS "${count} files include only their own layer and those below it")
