# The browser build (WebAssembly + WebGL2), configured with emcmake. Its libraries are built for
# wasm by scripts/web-deps.sh into one prefix, given as GREASEPAINT_WEB_DEPS; nothing of the
# machine's own /usr/include or /usr/lib may reach the compiler, so the header-only libraries
# get a folder of their own that holds them and nothing else.
set(GREASEPAINT_WEB_DEPS "" CACHE PATH "Prefix with SDL2, Bullet and Recast/Detour built for wasm")
if(NOT EXISTS "${GREASEPAINT_WEB_DEPS}/lib/cmake/SDL2")
  message(FATAL_ERROR "GREASEPAINT_WEB_DEPS='${GREASEPAINT_WEB_DEPS}' holds no wasm SDL2; "
                      "build it with scripts/web-deps.sh (./web does)")
endif()
set(GREASEPAINT_HEADER_LIBS "/usr/include" CACHE PATH "Where nlohmann/, glm/ and stb/ are installed")

set(web_headers "${PROJECT_BINARY_DIR}/header-libs")
file(MAKE_DIRECTORY "${web_headers}")
foreach(lib nlohmann glm stb)
  if(NOT EXISTS "${GREASEPAINT_HEADER_LIBS}/${lib}")
    message(FATAL_ERROR "no ${lib}/ headers in ${GREASEPAINT_HEADER_LIBS} (Debian: nlohmann-json3-dev libglm-dev libstb-dev)")
  endif()
  file(CREATE_LINK "${GREASEPAINT_HEADER_LIBS}/${lib}" "${web_headers}/${lib}" SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${web_headers}")
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${web_headers}")
add_library(Threads::Threads INTERFACE IMPORTED)

set(SDL2_DIR "${GREASEPAINT_WEB_DEPS}/lib/cmake/SDL2")
find_package(SDL2 REQUIRED CONFIG)

add_library(greasepaint_bullet INTERFACE)
target_include_directories(greasepaint_bullet SYSTEM INTERFACE "${GREASEPAINT_WEB_DEPS}/include/bullet")
foreach(lib BulletDynamics BulletCollision LinearMath)
  target_link_libraries(greasepaint_bullet INTERFACE "${GREASEPAINT_WEB_DEPS}/lib/lib${lib}.a")
endforeach()
add_library(PkgConfig::BULLET ALIAS greasepaint_bullet)

set(RECAST_INCLUDE_DIR "${GREASEPAINT_WEB_DEPS}/include/recastnavigation")
foreach(lib Recast Detour DetourCrowd)
  string(TOUPPER "${lib}" up)
  string(REPLACE "DETOURCROWD" "DETOUR_CROWD" up "${up}")
  set(${up}_LIBRARY "${GREASEPAINT_WEB_DEPS}/lib/lib${lib}.a")
endforeach()

# The engine's libc++ here lacks a few C++20 pieces; src/compat/web bridges them.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/src/compat/web")
# Exceptions carry bad content (a malformed scene) to one clear error, as on the desktop.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
