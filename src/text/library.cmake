# The message texts, one translator-editable file per language, built into the library.
foreach(language it en hu)
    vesta_embed(TARGET vesta_${name} NAME vesta_messages_${language}
        FILE ${CMAKE_CURRENT_SOURCE_DIR}/text/messages/${language}.txt)
endforeach()
