# The client's web page: skarnhold-web.js and .wasm, the packed content (.data) and index.html.
# The content and the fonts are packed at the paths the game reads them from.
set(font_dir /usr/share/fonts/truetype/dejavu)
add_executable(skarnhold-web web_main.cpp)
target_link_libraries(skarnhold-web PRIVATE skarnhold_probes platform_web platform_host)
skarnhold_warnings(skarnhold-web)
set_target_properties(skarnhold-web PROPERTIES SUFFIX .js)
target_link_options(skarnhold-web PRIVATE
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_skarnhold_hud_point,_skarnhold_round_trip_ms
  -sEXPORTED_RUNTIME_METHODS=ccall
  -sTOTAL_STACK=4194304
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content/data@${PROJECT_SOURCE_DIR}/content/data"
  "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
  "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf")
# Packed again when a content file changes.
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/data/*)
set_property(TARGET skarnhold-web APPEND PROPERTY LINK_DEPENDS ${content_files})
configure_file(page/index.html ${CMAKE_CURRENT_BINARY_DIR}/index.html COPYONLY)
