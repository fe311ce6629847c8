# Checks a group of the engine's sources with clang++ in syntax-only mode (parsing and semantic
# analysis, no code generated), with the include folders and definitions their library compiles with:
# the engine builds with GCC, and this keeps its code within what clang++ accepts as well.
# Run as: cmake -DCOMPILER=<clang++, or empty when none was found> -DSOURCE_DIR=<repository>
#               -DBINARY_DIR=<build folder> -DFLAGS=<file> -DSOURCES=<file> -P clang_syntax.cmake
# FLAGS holds the library's include folders ("-I<folder>") and definitions ("-D<name>[=<value>]"), SOURCES
# the files to check (batches that include the library's sources), one a line; the build writes both.
cmake_minimum_required(VERSION 3.25)

if(NOT COMPILER)
    message("clang++ is not installed: the syntax check is skipped")
    return()
endif()

file(STRINGS "${FLAGS}" lines)
# The project's warnings, as errors: the code builds without a warning, with clang++ as with GCC.
set(arguments -std=c++20 -fsyntax-only -fno-color-diagnostics -Wall -Wextra -Werror)
foreach(line ${lines})
    if(line STREQUAL "-I" OR line STREQUAL "-D" OR line MATCHES "^-I/usr(/local)?/include/?$")
        # Nothing, or a folder every compiler searches (naming it again would reorder the search and
        # hide the C library's headers from the C++ library's).
    elseif(line MATCHES "^-I" AND NOT line MATCHES "^-I(${SOURCE_DIR}|${BINARY_DIR})(/|$)")
        # Headers of other projects are read as system headers, whose warnings are not ours.
        string(SUBSTRING "${line}" 2 -1 folder)
        list(APPEND arguments "-isystem${folder}")
    else()
        list(APPEND arguments "${line}")
    endif()
endforeach()
file(STRINGS "${SOURCES}" sources)
if(NOT sources)
    message(FATAL_ERROR "${SOURCES} names no source")
endif()

# One run for the whole group: the driver checks every file, also after one that fails.
execute_process(COMMAND "${COMPILER}" ${arguments} ${sources} RESULT_VARIABLE result)
list(LENGTH sources count)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "clang++ rejects sources of this group (see above)")
endif()
message("${count} files pass clang++'s syntax check")
