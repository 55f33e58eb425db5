# The game as a web page: index.html, page.js and page.css (the page), index.js and index.wasm
# (the program), index.data (the content and the font, unpacked into the page's file system),
# the web app manifest, its icons and the service worker that keeps all of them for offline
# play. Everything lands in the page folder, WEB_PAGE_DIR.
set(WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/.. CACHE PATH "Folder the page is written to")
set(WEB_SRC ${CMAKE_SOURCE_DIR}/src/app/web)

add_executable(game src/app/WebMain.cpp)
target_link_libraries(game PRIVATE app scripts)
target_compile_options(game PRIVATE ${GAME_WARNINGS})
set_target_properties(game PROPERTIES OUTPUT_NAME index SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${WEB_PAGE_DIR})
target_link_options(game PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=4194304
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sDISABLE_EXCEPTION_CATCHING=0
  -sEXPORTED_FUNCTIONS=_main,_web_tilt,_web_storage_refused,_web_background,_web_hold_frames,_web_back,_web_pad,_web_safe_area
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,addRunDependency,removeRunDependency
  -lidbfs.js
  "SHELL:--pre-js ${WEB_SRC}/program.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--exclude-file */icons")

# Exceptions are caught only where the code catches them: the scene loader, the store and the
# command line. Everywhere else a throw ends the program, as it does on the desktop.
set_property(TARGET game APPEND PROPERTY LINK_DEPENDS ${WEB_SRC}/program.js)

set_source_files_properties(src/engine/core/SceneFile.cpp src/engine/core/SceneBinary.cpp src/engine/store/Store.cpp src/app/App.cpp
  PROPERTIES COMPILE_OPTIONS -fexceptions)

# The page's other files: copied as they are, and the service worker stamped with the list of
# files it keeps and their digest, so a new build replaces the old cache.
set(WEB_STATIC index.html manifest.webmanifest page.css page.js)
set(WEB_STATIC_OUT)
foreach(f ${WEB_STATIC})
  add_custom_command(OUTPUT ${WEB_PAGE_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_SRC}/${f} ${WEB_PAGE_DIR}/${f}
    DEPENDS ${WEB_SRC}/${f})
  list(APPEND WEB_STATIC_OUT ${WEB_PAGE_DIR}/${f})
endforeach()
# The icons (the manifest's, each for one purpose, and the iPhone's home screen's) and the
# install sheet's screenshots (the README's pictures).
set(WEB_PICTURES)
foreach(pair icon_192:icon-192 icon_512:icon-512 icon_full_192:icon-maskable-192 icon_full_512:icon-maskable-512
             icon_full_180:apple-touch-icon)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${WEB_PAGE_DIR}/${to}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/content/icons/${from}.png ${WEB_PAGE_DIR}/${to}.png
    DEPENDS ${CMAKE_SOURCE_DIR}/content/icons/${from}.png)
  list(APPEND WEB_PICTURES ${to}.png)
endforeach()
foreach(shot menu driving picture_game)
  add_custom_command(OUTPUT ${WEB_PAGE_DIR}/screenshot-${shot}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/pictures/${shot}.png ${WEB_PAGE_DIR}/screenshot-${shot}.png
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/pictures/${shot}.png)
  list(APPEND WEB_PICTURES screenshot-${shot}.png)
endforeach()
list(TRANSFORM WEB_PICTURES PREPEND ${WEB_PAGE_DIR}/ OUTPUT_VARIABLE WEB_PICTURES_OUT)
set(WEB_KEPT index.js index.wasm index.data ${WEB_STATIC} ${WEB_PICTURES})
string(REPLACE ";" "," WEB_KEPT_LIST "${WEB_KEPT}")
add_custom_command(OUTPUT ${WEB_PAGE_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DPAGE=${WEB_PAGE_DIR} -DTEMPLATE=${WEB_SRC}/sw.js -DFILES=${WEB_KEPT_LIST}
          -P ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  DEPENDS game ${WEB_STATIC_OUT} ${WEB_PICTURES_OUT}
          ${WEB_SRC}/sw.js ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  VERBATIM)
# Compressed copies of the big files (gzip and brotli), for a server that sends one in the
# file's place: the project's own does, and so do most static hosts given NAME.gz and NAME.br.
find_program(NODE NAMES node nodejs REQUIRED)
set(WEB_PACKED_OUT)
foreach(f index.js index.wasm index.data)
  add_custom_command(OUTPUT ${WEB_PAGE_DIR}/${f}.gz ${WEB_PAGE_DIR}/${f}.br
    COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tools/compress-web.mjs ${WEB_PAGE_DIR}/${f}
    DEPENDS game ${CMAKE_SOURCE_DIR}/tools/compress-web.mjs
    VERBATIM)
  list(APPEND WEB_PACKED_OUT ${WEB_PAGE_DIR}/${f}.gz ${WEB_PAGE_DIR}/${f}.br)
endforeach()
add_custom_target(page ALL DEPENDS ${WEB_PAGE_DIR}/sw.js ${WEB_PACKED_OUT})

# A page has no headless drawing: the headless GPU's EGL handles stay unused there.
set_source_files_properties(src/app/HeadlessGpu.cpp PROPERTIES COMPILE_OPTIONS -Wno-unused-private-field)
