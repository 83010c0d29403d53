# Included by the top CMakeLists with TOLVAN_FUZZ: the layers without Qt, instrumented for
# libFuzzer, and the fuzz targets over them. scripts/fuzz configures this with clang.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TOLVAN_FUZZ needs clang (CXX=clang++)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# http.cpp binds every libcurl symbol before it tells, so its '&' on booleans is meant.
add_compile_options(-Wno-bitwise-instead-of-logical)

find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)  # headers only: base opens libcurl at run time
find_package(Iconv)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)  # the workbook module

foreach(dir src/base src/calc src/directory src/quotes src/diary src/schedule src/playlist)
  add_subdirectory(${dir})
endforeach()
add_subdirectory(tests/fuzz)
