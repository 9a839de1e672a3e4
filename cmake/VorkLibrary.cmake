# vork_library(<folder> [LINKS ...]): the library target vork_<folder> built from every
# source in src/<folder>/. Sources are globbed so that adding a file needs no edit here.
function(vork_library folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(target vork_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# vork_system_sources(<list>): keeps in the list the test sources of this system only.
# A file named *_posix.cpp or *_posix_test.cpp is built where POSIX is (it may fork, make
# FIFOs and devices, set modes), one named *_windows.cpp or *_windows_test.cpp on Windows.
function(vork_system_sources list)
  if(WIN32)
    list(FILTER ${list} EXCLUDE REGEX "_posix(_test)?\\.cpp$")
  else()
    list(FILTER ${list} EXCLUDE REGEX "_windows(_test)?\\.cpp$")
  endif()
  set(${list} ${${list}} PARENT_SCOPE)
endfunction()

# vork_test_folder(<folder> [LINKS ...]): one GoogleTest program per test folder.
function(vork_test_folder folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  vork_system_sources(sources)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} vork_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE VORK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  # The test environment goes in front of the command: a list in an ENVIRONMENT property
  # given to gtest_discover_tests is split into separate properties and only its first
  # variable would be set. This also gives the test listing the same environment.
  find_program(VORK_ENV_PROGRAM env REQUIRED)
  set(emulator ${VORK_ENV_PROGRAM} SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
      XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/xdg FONTCONFIG_FILE=${VORK_FIXED_FONTCONFIG})
  # A cross build runs its tests through the emulator (Wine), behind the same environment.
  list(APPEND emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  # The whole program in one process as well, in a random order and twice over: ctest runs
  # each test above alone, so a test that leans on state another left behind fails only
  # here. A failure prints the order's seed (rerun with --gtest_random_seed=N).
  add_test(NAME ${target}_shuffled COMMAND ${emulator} $<TARGET_FILE:${target}> --gtest_shuffle --gtest_repeat=2)
endfunction()
