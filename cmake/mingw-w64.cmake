# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread).
# VORK_WINDOWS_PREFIX names the folder of the static libraries (scripts/windows-deps).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
if(NOT VORK_WINDOWS_PREFIX AND DEFINED ENV{VORK_WINDOWS_PREFIX})
  set(VORK_WINDOWS_PREFIX $ENV{VORK_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VORK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(VORK_WINDOWS_PREFIX)
  # The prefix's own .pc files only, never the host's.
  set(ENV{PKG_CONFIG_LIBDIR} ${VORK_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
# Static programs: they import only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
