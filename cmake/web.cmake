# The WebAssembly build (the `web` preset, emscripten): the SDL2 family comes from the folder
# scripts/web/build-deps.sh filled (on CMAKE_PREFIX_PATH), header-only libraries from the host.

# The host's include folder must never be on the search path: emcc puts its own old SDL 1
# headers first there. Only the header-only libraries' own folders are linked in.
set(TINYBAND_HOST_INCLUDE "/usr/include" CACHE PATH "Where the host's header-only libraries are")
set(TINYBAND_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${TINYBAND_HOST_HEADERS}")
foreach(dir nlohmann tweeny CLI)
  if(NOT EXISTS "${TINYBAND_HOST_INCLUDE}/${dir}")
    message(FATAL_ERROR "${TINYBAND_HOST_INCLUDE}/${dir} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK "${TINYBAND_HOST_INCLUDE}/${dir}" "${TINYBAND_HOST_HEADERS}/${dir}" SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${TINYBAND_HOST_HEADERS}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${TINYBAND_HOST_HEADERS}")
set(TWEENY_INCLUDE_DIR "${TINYBAND_HOST_HEADERS}")

# SDL2_image's package asks for PNG and JPEG even when it decodes with its bundled stb_image.
foreach(codec PNG::PNG JPEG::JPEG)
  if(NOT TARGET ${codec})
    add_library(${codec} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
# The static packages name their targets with -static; the game links the plain names.
foreach(pair "SDL2::SDL2;SDL2::SDL2-static" "SDL2_image::SDL2_image;SDL2_image::SDL2_image-static"
             "SDL2_ttf::SDL2_ttf;SDL2_ttf::SDL2_ttf-static")
  list(GET pair 0 plain)
  list(GET pair 1 static)
  if(NOT TARGET ${plain})
    add_library(${plain} INTERFACE IMPORTED)
    target_link_libraries(${plain} INTERFACE ${static})
  endif()
endforeach()

# The game reports bad input by exceptions; the web toolchain turns them off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Every byte is downloaded before the first frame: the game's code is optimised across files.
option(TINYBAND_WEB_LTO "Optimise the web build across files (smaller, slower to build)" ON)
if(TINYBAND_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()

# Links the runner as tinyband.js + tinyband.wasm + tinyband.data (the assets) and puts the page,
# its manifest and the service worker beside them. Linking straight to .html fails in this
# emscripten's HTML minifier, so the page is our own.
function(tinyband_web_page target)
  set(web "${CMAKE_SOURCE_DIR}/src/platform/web")
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    # The smaller allocator: fewer bytes to download before the first frame.
    -sMALLOC=emmalloc
    -sFORCE_FILESYSTEM=1
    -sEXIT_RUNTIME=0
    -sENVIRONMENT=web
    -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"ccall\"]"
    "SHELL:--js-library ${web}/library_tinyband.js"
    # SDL2's audio calls these; CMake cannot carry the '$' in their names, emcc's @file form can.
    "@${web}/link_flags.txt"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
  # The page is copied beside the game after each link, so an edited page links the game again.
  file(GLOB page CONFIGURE_DEPENDS "${web}/page/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${web}/library_tinyband.js" "${web}/link_flags.txt" ${assets} ${page})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPAGE=${web}/page -DOUT=$<TARGET_FILE_DIR:${target}>
            -P "${CMAKE_SOURCE_DIR}/cmake/web_page.cmake"
    VERBATIM)
endfunction()

# Nearly every file of the game includes the JSON library and these standard headers: they are
# parsed once a target instead of once a file (about half the compile time of the web build).
function(tinyband_web_precompile)
  foreach(target tinyband_platform tinyband_game tinyband_sdl tinyband)
    if(TARGET ${target})
      target_precompile_headers(${target} PRIVATE <nlohmann/json.hpp> <filesystem> <functional> <map>
                                <memory> <string> <unordered_map> <vector>)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL tinyband_web_precompile)
