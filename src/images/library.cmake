# Embedded items: every item of items.cmake is embedded into vesta_images.
# Its bytes come from VESTA_VENDOR_DIR/<name> when that file exists, otherwise
# from the placeholder generator built and run here.
include(${CMAKE_CURRENT_LIST_DIR}/items.cmake)

# The generator is a build tool, not part of the library.
get_target_property(vesta_images_sources vesta_${name} SOURCES)
list(FILTER vesta_images_sources EXCLUDE REGEX "/images/generator/")
set_property(TARGET vesta_${name} PROPERTY SOURCES ${vesta_images_sources})

file(GLOB vesta_generator_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/generator/*.cpp)
add_executable(vesta_image_generator ${vesta_generator_sources})
target_include_directories(vesta_image_generator PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)

set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/generated_items)
file(MAKE_DIRECTORY ${generated_dir})
set(generated_items)
set(generated_files)
set(vendor_items)
set(wrong_sized_items)
foreach(entry ${VESTA_IMAGE_ITEMS})
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 item)
    list(GET pair 1 length)
    if(VESTA_VENDOR_DIR AND EXISTS ${VESTA_VENDOR_DIR}/${item})
        set(source ${VESTA_VENDOR_DIR}/${item})
        file(SIZE ${source} vendor_length)
        if(NOT vendor_length EQUAL length)
            list(APPEND wrong_sized_items "${item}: ${source} has ${vendor_length} bytes, the item has ${length}")
        endif()
        list(APPEND vendor_items ${item})
        message(STATUS "images: ${item} from ${source}")
    else()
        set(source ${generated_dir}/${item})
        list(APPEND generated_items ${entry})
        list(APPEND generated_files ${source})
    endif()
    vesta_embed(TARGET vesta_${name} NAME vesta_item_${item} FILE ${source})
endforeach()

# A file of another length is another file: embedded, it would reach a device as the item.
if(wrong_sized_items)
    list(JOIN wrong_sized_items "\n  " wrong_sized_list)
    message(FATAL_ERROR "images: vendor files of the wrong size in ${VESTA_VENDOR_DIR}:\n  ${wrong_sized_list}")
endif()

list(LENGTH VESTA_IMAGE_ITEMS item_count)
list(LENGTH vendor_items vendor_count)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp PROPERTIES
    COMPILE_DEFINITIONS VESTA_VENDOR_ITEM_COUNT=${vendor_count})
# Which items are real: placeholder_items.cpp refuses to let the others reach real hardware.
set(vendor_item_lines "")
foreach(item ${vendor_items})
    string(APPEND vendor_item_lines "VESTA_VENDOR_ITEM(${item})\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/vendor_items/vendor_items.inc CONTENT "${vendor_item_lines}")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/placeholder_items.cpp PROPERTIES
    COMPILE_DEFINITIONS VESTA_ITEM_COUNT=${item_count}
    INCLUDE_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR}/vendor_items)
list(LENGTH generated_files generated_count)
if(VESTA_VENDOR_DIR)
    message(STATUS "images: ${generated_count} of ${item_count} items are generated placeholders (no file in ${VESTA_VENDOR_DIR})")
    if(generated_items)
        string(REGEX REPLACE "=[0-9]+" "" generated_names "${generated_items}")
        string(REPLACE ";" " " generated_names "${generated_names}")
        message(STATUS "images: generated: ${generated_names}")
    endif()
else()
    message(STATUS "images: all ${item_count} items are generated placeholders (VESTA_VENDOR_DIR not set)")
endif()

if(generated_files)
    add_custom_command(
        OUTPUT ${generated_files}
        COMMAND vesta_image_generator ${generated_dir} ${generated_items}
        DEPENDS vesta_image_generator
        COMMENT "Generating ${generated_count} placeholder items"
        VERBATIM)
    add_custom_target(vesta_images_placeholders DEPENDS ${generated_files})
    add_dependencies(vesta_${name} vesta_images_placeholders)
endif()
