# tova_embed_shaders(TARGET FOLDER) gives TARGET the header <shader_sources.h>, which holds each
# file of FOLDER as text: sprite.vert becomes tova::shaders::kSpriteVert.
function(tova_embed_shaders target folder)
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  set(constants "")
  foreach(file IN LISTS files)
    cmake_path(GET file FILENAME name)
    string(REGEX MATCH "^(.)(.*)\\.(.)(.*)$" name ${name})
    string(TOUPPER ${CMAKE_MATCH_1} first)
    string(TOUPPER ${CMAKE_MATCH_3} second)
    set(name k${first}${CMAKE_MATCH_2}${second}${CMAKE_MATCH_4})
    file(READ ${file} text)
    string(APPEND constants "inline constexpr char ${name}[] = R\"glsl(${text})glsl\";\n")
  endforeach()
  file(CONFIGURE OUTPUT generated/shader_sources.h @ONLY
       CONTENT "#pragma once\nnamespace tova::shaders {\n@constants@}\n")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()
