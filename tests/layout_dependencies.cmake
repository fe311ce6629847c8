# Checks that includes follow the engine's layering: the shared libraries never include the game, and
# within Game/ a folder includes only itself and the folders listed before it below.
# Run as: cmake -DSOURCE_DIR=<repository> -P layout_dependencies.cmake
cmake_minimum_required(VERSION 3.25)

# The libraries below the game.
set(lowerLibraries Math Engine Rw Assets Renderer Audio)
# The game's folders from the bottom to the top.
set(gameOrder Script Render Tables Saves World Characters AI Objects Sound Runtime FrontEnd Session Startup)

set(failures "")

foreach(library ${lowerLibraries})
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${library}/*.h" "${SOURCE_DIR}/${library}/*.cpp")
    foreach(source ${sources})
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"Game/")
        foreach(line ${includes})
            file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
            string(APPEND failures "${relative}: ${line} (${library} is below the game)\n")
        endforeach()
    endforeach()
endforeach()

file(GLOB gameEntries LIST_DIRECTORIES true "${SOURCE_DIR}/Game/*")
foreach(entry ${gameEntries})
    get_filename_component(folder "${entry}" NAME)
    if(IS_DIRECTORY "${entry}" AND NOT folder IN_LIST gameOrder)
        string(APPEND failures "Game/${folder}/ has no place in the order\n")
    endif()
endforeach()

foreach(folder ${gameOrder})
    list(FIND gameOrder ${folder} level)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/Game/${folder}/*.h" "${SOURCE_DIR}/Game/${folder}/*.cpp")
    foreach(source ${sources})
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"Game/")
        foreach(line ${includes})
            string(REGEX MATCH "\"Game/([^/\"]+)/" match "${line}")
            set(target "${CMAKE_MATCH_1}")
            list(FIND gameOrder "${target}" targetLevel)
            if(targetLevel EQUAL -1 OR targetLevel GREATER level)
                file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
                string(APPEND failures "${relative}: ${line} (${folder} is below ${target})\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "includes against the layering:\n${failures}")
endif()
message(STATUS "layering holds")
