# Embeds files into a target with the assembler's .incbin: fast to build whatever the size.
# vesta_embed(TARGET <target> NAME <symbol> FILE <path>)
# defines the symbols <symbol>_begin and <symbol>_end (extern "C" const unsigned char[]).
function(vesta_embed)
    cmake_parse_arguments(ARG "" "TARGET;NAME;FILE" "" ${ARGN})
    set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed/${ARG_NAME}.S")
    file(CONFIGURE OUTPUT "${asm}" CONTENT
"    .section .rodata.${ARG_NAME},\"a\",@progbits
    .global ${ARG_NAME}_begin
    .global ${ARG_NAME}_end
    .balign 16
${ARG_NAME}_begin:
    .incbin \"${ARG_FILE}\"
${ARG_NAME}_end:
    .byte 0
    .section .note.GNU-stack,\"\",@progbits
")
    set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${ARG_FILE}")
    target_sources(${ARG_TARGET} PRIVATE "${asm}")
endfunction()
