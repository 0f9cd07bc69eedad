# The page: greasepaint.js, .wasm and .data, with index.html beside them in one folder
# (build/web/site) that any static web server can serve.
set(site "${PROJECT_BINARY_DIR}/site")
set(font "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")  # the UI's default font path
add_executable(greasepaint WebMain.cpp)
target_link_libraries(greasepaint PRIVATE greasepaint_app)
set_target_properties(greasepaint PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${site}" SUFFIX ".js")
set(web_dir "${CMAKE_CURRENT_SOURCE_DIR}/web")
target_link_options(greasepaint PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFETCH=1
  -lidbfs.js
  -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=ccall
  # SDL's audio resumes the page's audio context on the first gesture through these helpers.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library-functions.json"
  "SHELL:--pre-js ${web_dir}/storage.js"
  "SHELL:--js-library ${web_dir}/library.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  # The navigation meshes made with the page's own compiler (src/app/CMakeLists.txt).
  "SHELL:--preload-file ${GREASEPAINT_NAVMESH_OUT}@${GREASEPAINT_NAVMESH_DIR}"
  "SHELL:--preload-file ${font}@${font}")
# Relink when the page's script, the assets or the navigation meshes made from them change.
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
set_property(TARGET greasepaint APPEND PROPERTY LINK_DEPENDS "${web_dir}/storage.js"
             "${web_dir}/library.js" ${web_assets} "${GREASEPAINT_NAVMESH_OUT}/index.json")
add_dependencies(greasepaint greasepaint_navmeshes)
add_custom_command(TARGET greasepaint POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${web_dir}/index.html" "${site}/index.html"
  VERBATIM)
