# The secure channel of the newer network board: AES-128-CBC and MD5 from mbed TLS.
find_path(MBEDTLS_INCLUDE_DIR mbedtls/aes.h REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
target_include_directories(vesta_${name} PRIVATE ${MBEDTLS_INCLUDE_DIR})
target_link_libraries(vesta_${name} PUBLIC ${MBEDCRYPTO_LIBRARY})
