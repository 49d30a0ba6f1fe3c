# Writes OUTPUT, a source file naming the game's version and a hash of the
# game's sources (SOURCES: paths relative to ROOT, in a file, one a line): a
# replay recorded by one build names the build, and another can tell it was
# not its own. The same sources give the same hash in every build (the
# desktop's, the browser's), as they give the same play.
file(STRINGS "${LIST}" sources)
list(SORT sources)
set(all "")
foreach(source ${sources})
  file(SHA256 "${ROOT}/${source}" sum)
  string(APPEND all "${source} ${sum}\n")
endforeach()
string(SHA256 hash "${all}")
string(SUBSTRING "${hash}" 0 16 hash)
set(text "// Written by cmake/logic_hash.cmake; do not edit.\nnamespace replay {\nextern const char kLogicBuild[] = \"${hash}\";\nextern const char kGameVersion[] = \"${VERSION}\";\n}  // namespace replay\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
