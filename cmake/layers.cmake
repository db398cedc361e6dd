# tova_layer(NAME [USES layer...] [LINKS library...])
#
# Makes src/NAME the library tova_NAME. It may include the layers it USES, and theirs, and no
# others: the build fails on any other include. A layer can only use those declared before it, so
# there are no cycles. Only platform/ may include the headers of the window, GPU and sound device.
function(tova_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LINKS")
  set(folder ${PROJECT_SOURCE_DIR}/src/${name})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  # The program's own files, which the executable takes in whole.
  list(FILTER files EXCLUDE REGEX "/main\\.cpp$")

  set(visible ${name})
  foreach(used IN LISTS arg_USES)
    get_target_property(theirs tova_${used} TOVA_VISIBLE_LAYERS)
    list(APPEND visible ${theirs})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  list(JOIN visible "|" allowed)

  set(forbidden "SDL|epoxy/|GL/|KHR/")
  if(name STREQUAL "platform")
    set(forbidden "")
  endif()

  set(script ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  add_custom_command(
    OUTPUT ${name}.checked
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DALLOWED=${allowed}
            -DFORBIDDEN=${forbidden} -P ${script}
    COMMAND ${CMAKE_COMMAND} -E touch ${name}.checked
    DEPENDS ${files} ${script}
    COMMENT "Checking what ${name}/ includes"
    VERBATIM)

  add_library(tova_${name} STATIC ${files} ${name}.checked)
  set_target_properties(tova_${name} PROPERTIES LINKER_LANGUAGE CXX
                                                TOVA_VISIBLE_LAYERS "${visible}")
  list(TRANSFORM arg_USES PREPEND tova_)
  target_include_directories(tova_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tova_${name} PUBLIC ${arg_USES} PRIVATE ${arg_LINKS})
endfunction()
