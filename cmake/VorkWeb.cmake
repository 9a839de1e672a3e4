# Link settings of the browser reader (vork.js + vork.wasm). The page (web/) starts it once
# the issue's files are in its file system, so it does not run on load. Blocking loops
# yield to the browser through asyncify; the canvas is read back, so it is a 2D one.
target_link_options(vork PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  # The page's paint wait (web_page_contract_web.cpp) suspends the reader like a sleep.
  "-sASYNCIFY_IMPORTS=['JsPageWaitForPaint']"
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','callMain','UTF8ToString','ccall','addRunDependency','removeRunDependency']"
  # SDL's audio calls these without declaring them (a file, as make mangles '$').
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web-library-funcs.json
  -sENVIRONMENT=web
  # The settings file's persistent home (settings_store_web.cpp).
  -lidbfs.js
  -L${VORK_WEB_PREFIX}/lib -lz)

# The program's icon for the page (tab, home screen, installed app), drawn by the desktop's
# own icon code; scripts/build-web runs it with node, on the real file system.
add_executable(icongen ${PROJECT_SOURCE_DIR}/tools/icongen/main.cpp)
target_link_libraries(icongen PRIVATE vork_display vork_text)
target_link_options(icongen PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
  -L${VORK_WEB_PREFIX}/lib -lz)
