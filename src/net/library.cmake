# ftplib (Debian libftp-dev) has no time-outs of its own. The program links a
# copy of its static library in which ftplib's connect(), read() and write()
# calls go to vesta_ftplib_connect, _read and _write (ftp_socket_limits.cpp):
# they bound the connect, set receive and send time-outs on every socket
# ftplib opens and make a time-out end ftplib's retries.
find_path(FTPLIB_INCLUDE_DIR ftplib.h REQUIRED)
find_file(FTPLIB_STATIC_LIBRARY libftp.a PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} REQUIRED)
set(ftplib_bounded ${CMAKE_CURRENT_BINARY_DIR}/libftp_bounded.a)
add_custom_command(OUTPUT ${ftplib_bounded}
    COMMAND ${CMAKE_OBJCOPY} --redefine-sym connect=vesta_ftplib_connect
        --redefine-sym read=vesta_ftplib_read --redefine-sym write=vesta_ftplib_write ${FTPLIB_STATIC_LIBRARY} ${ftplib_bounded}
    DEPENDS ${FTPLIB_STATIC_LIBRARY}
    COMMENT "ftplib with bounded connections")
add_custom_target(vesta_ftplib_bounded DEPENDS ${ftplib_bounded})
add_dependencies(vesta_${name} vesta_ftplib_bounded)
target_include_directories(vesta_${name} PRIVATE ${FTPLIB_INCLUDE_DIR})
# ftp_session.cpp uses ftp_socket_limits.cpp, which defines the renamed
# symbols: both are pulled in before ftplib needs them.
target_link_libraries(vesta_${name} PUBLIC ${ftplib_bounded})
