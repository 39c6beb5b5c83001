# The release the program reports (--version) is the project's.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/start_options.cpp PROPERTIES
    COMPILE_DEFINITIONS "VESTA_VERSION=\"${PROJECT_VERSION}\"")
