# Flags for the project's own targets. Third-party headers come in as SYSTEM includes,
# so warnings-as-errors applies to our code only.
add_library(qx_options INTERFACE)
target_compile_options(qx_options INTERFACE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
    -Wno-missing-field-initializers)
if(QX_WERROR)
    target_compile_options(qx_options INTERFACE -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O2 reports overlapping copies inside libstdc++'s std::string for plain
    # `"text" + std::to_string(n)`: a known false -Wrestrict that would fail the release build.
    target_compile_options(qx_options INTERFACE -Wno-restrict)
endif()

if(QX_SANITIZE)
    # Applied to every target, third-party test libraries included, so ASan's
    # container annotations agree across the whole program.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(QX_FUZZ)
    # Coverage for every library, so libFuzzer sees the decoders it drives; only the
    # fuzz executables link the fuzzer's own main.
    add_compile_options(-fsanitize=fuzzer-no-link)
    # A fuzzing run is millions of inputs: optimised whatever the build type (given after
    # the type's own flags, so it wins), with asserts kept, since they are invariants
    # the fuzzer is looking for.
    add_compile_options(-O2 -g)
endif()

set_property(GLOBAL PROPERTY QX_LIBRARIES "")

# qx_library(<target> FOLDER <dir relative to the source root> SOURCES ... DEPS ... [SYSTEM_DEPS ...])
# One library per folder. Its public headers are included by path from the source
# root ("engine/sys/clock.h"). The folder is recorded so that tests/<folder>/ gets
# its test executable without further listing.
function(qx_library target)
    cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE qx_options ${ARG_SYSTEM_DEPS})
    set_property(GLOBAL APPEND PROPERTY QX_LIBRARIES "${target}|${ARG_FOLDER}")
endfunction()
