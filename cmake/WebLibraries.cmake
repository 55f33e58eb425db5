# The libraries of the WebAssembly build: SDL2, Bullet, Box2D and SQLite from the prefix that
# tools/build-web-deps made (WEB_DEPS), and the header-only ones (JSON, CLI11, stb) from
# Debian's own headers, each through a folder of its own so the rest of /usr/include stays out.
set(WEB_DEPS "" CACHE PATH "Prefix of the WebAssembly libraries (tools/build-web-deps)")
if(NOT EXISTS "${WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "WEB_DEPS must name the prefix made by tools/build-web-deps (got \"${WEB_DEPS}\")")
endif()

function(web_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED)
  set(files)
  foreach(lib ${ARG_LIBS})
    list(APPEND files ${WEB_DEPS}/lib/lib${lib}.a)
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${files}"
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
endfunction()

set(WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
foreach(dir nlohmann CLI stb)
  file(MAKE_DIRECTORY ${WEB_HEADERS})
  file(CREATE_LINK /usr/include/${dir} ${WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()

web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES ${WEB_DEPS}/include)
web_library(box2d::box2d LIBS box2d INCLUDES ${WEB_DEPS}/include)
web_library(SDL2::SDL2 LIBS SDL2 INCLUDES ${WEB_DEPS}/include/SDL2)
web_library(nlohmann_json::nlohmann_json INCLUDES ${WEB_HEADERS})
web_library(CLI11::CLI11 INCLUDES ${WEB_HEADERS})
web_library(Threads::Threads)
web_library(OpenGL::EGL)
set(CLI11_FOUND ON)
set(BULLET_LIBRARIES ${WEB_DEPS}/lib/libBulletDynamics.a ${WEB_DEPS}/lib/libBulletCollision.a
    ${WEB_DEPS}/lib/libLinearMath.a)
set(BULLET_INCLUDE_DIRS ${WEB_DEPS}/include/bullet)
set(STB_INCLUDE_DIR ${WEB_HEADERS}/stb)

# Its libc++ has coroutines only under std::experimental, which clang 14 marks as going away.
add_compile_options(-Wno-deprecated-experimental-coroutine)
