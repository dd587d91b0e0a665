# marovinta_embed(TARGET OUTPUT name.inc SYMBOL file [SYMBOL file ...]): each file becomes an
# `inline constexpr unsigned char SYMBOL[]` in build/<dir>/generated/name.inc, which the target
# includes. Changing a file reconfigures.
function(marovinta_embed target output)
  set(inc "")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs symbol file)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(APPEND inc "inline constexpr unsigned char ${symbol}[] = {${hex}};\n")
  endwhile()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/${output} CONTENT "${inc}")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()
