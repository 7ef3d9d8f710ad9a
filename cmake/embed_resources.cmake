# sfx_embed_resources(TARGET RC_FILE [INCLUDES DIR...] [DEPENDS FILE...])
# Compiles RC_FILE (relative to the calling folder) with windres to a .res
# file in the calling folder's build folder, and carries its bytes inside
# TARGET's ELF file as one allocated note (src/picker/picker_res_note.c),
# where the layer's FindResourceW finds them through the module handle.
# INCLUDES: folders for the script's #include; DEPENDS: the files it
# includes, so that a change to one compiles it again. ELF targets only: on
# Windows a resource script is a source of the target.
find_program(SFX_WINDRES NAMES x86_64-w64-mingw32-windres windres REQUIRED)

function(sfx_embed_resources target rc)
  cmake_parse_arguments(R "" "" "INCLUDES;DEPENDS" ${ARGN})
  get_filename_component(rc ${rc} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(stem ${rc} NAME_WE)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${stem}.res)
  set(includes)
  foreach(dir ${R_INCLUDES})
    list(APPEND includes -I ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${res}
    COMMAND ${SFX_WINDRES} -J rc -O res ${includes} ${rc} ${res}
    DEPENDS ${rc} ${R_DEPENDS}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  add_custom_target(${target}_resources DEPENDS ${res})
  add_dependencies(${target} ${target}_resources)

  set(note ${PROJECT_SOURCE_DIR}/src/picker/picker_res_note.c)
  target_sources(${target} PRIVATE ${note})
  set_source_files_properties(${note} TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_DEFINITIONS "PICKER_RES_FILE=\"${res}\"" OBJECT_DEPENDS ${res})
endfunction()
