# Fails when a file under FOLDER includes a layer that the pattern ALLOWED does not name.
file(GLOB_RECURSE files ${FOLDER}/*.cpp ${FOLDER}/*.h)
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^#include \"")
  list(FILTER includes EXCLUDE REGEX "\"(${ALLOWED})/")
  if(includes)
    message(SEND_ERROR "${file} may only include from ${ALLOWED}, but has: ${includes}")
  endif()
endforeach()
