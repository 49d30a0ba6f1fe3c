# The browser build, configured by scripts/web with emcmake: SDL2 and its
# libraries come, static, from scripts/web's cache (QUILLORB_WEB_PREFIX); the
# music goes through the page's synthesiser instead of FluidSynth.
set(QUILLORB_WEB_PREFIX "" CACHE PATH "where scripts/web installed the libraries")
if(NOT QUILLORB_WEB_PREFIX)
  message(FATAL_ERROR "QUILLORB_WEB_PREFIX is not set: build the browser port with scripts/web")
endif()

# The same name the desktop's pkg-config gives the libraries, so src/ links
# them the one way.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set(web_libs SDL2_mixer SDL2_image SDL2_ttf SDL2 freetype png16 vorbisfile vorbis ogg z)
set(web_lib_files "")
foreach(lib ${web_libs})
  list(APPEND web_lib_files ${QUILLORB_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()
set_target_properties(PkgConfig::SDL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${QUILLORB_WEB_PREFIX}/include/SDL2;${QUILLORB_WEB_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES "${web_lib_files}")

add_subdirectory(src)
# Where no thread can start, making one throws as a failed start does
# (kit/platform/worker.h), and its callers catch that: they need C++ exceptions,
# which emscripten leaves out unless asked.
set_source_files_properties(src/kit/render/image_decode.cpp src/kit/sound/midi.cpp DIRECTORY src
  PROPERTIES COMPILE_OPTIONS -fexceptions)

# SDL 2.26 calls two of the runtime's JavaScript functions that emscripten
# 3.1.6 does not put in by itself; web/sdl_runtime.js holds the one it lacks.
set(web_link_options
  -sALLOW_MEMORY_GROWTH=1 -fexceptions
  # From a file: CMake's link scripts would double the names' dollar signs.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl_runtime_functions.json
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/sdl_runtime.js")

# The simulator for node, on the real file system, with the native one's
# options and output.
add_executable(quillorb-sim src/sim_main.cpp)
target_link_libraries(quillorb-sim PRIVATE quillorb_sim)
# Compiled at start, without fetch(): node 20 has a fetch() that emscripten
# 3.1.6 would try on the .wasm's path.
target_link_options(quillorb-sim PRIVATE ${web_link_options} -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 --pre-js ${CMAKE_SOURCE_DIR}/web/node_pre.js)

# The game for the page (web/index.html): a module the page starts itself,
# with res/ preloaded where the game reads it. The sound font is a file of the
# site's own that the page hands to the synthesiser (scripts/web makes it).
# It links the simulator's input scripts and digest: the page can replay a run
# (src/web_main.cpp), which is how the browser check compares pictures.
# web/freetype_modules.cpp registers only the FreeType modules its one TrueType
# font needs, so the others are not linked.
add_executable(quillorb src/web_main.cpp web/freetype_modules.cpp)
target_include_directories(quillorb PRIVATE ${QUILLORB_WEB_PREFIX}/include/freetype2)
target_link_libraries(quillorb PRIVATE quillorb_sim)
# EM_ASM's $0 is emscripten's, not an identifier.
set_source_files_properties(src/web_main.cpp PROPERTIES COMPILE_OPTIONS -Wno-dollar-in-identifier-extension)
target_link_options(quillorb PRIVATE ${web_link_options}
  # The smallest download: a smaller allocator, and the linker's optimiser
  # aiming at size (the game still has time to spare in every frame).
  -Oz -sMALLOC=emmalloc
  -sMODULARIZE=1 -sEXPORT_NAME=Quillorb -sENVIRONMENT=web -lidbfs.js -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','UTF8ToString']"
  # SHELL: keeps CMake from merging the repeated option.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/res@/res")
