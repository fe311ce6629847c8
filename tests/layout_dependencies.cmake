# Checks that includes between the game's folders follow the engine's layering: the session and the
# front end sit above the runtime, which sits above objects, world, AI, characters and tables.
# Run as: cmake -DSOURCE_DIR=<repository> -P layout_dependencies.cmake

set(rules
    "Runtime|Objects|World|AI|Characters|Tables=Session|FrontEnd"
    "Objects|World|AI|Characters|Tables=Runtime")
set(failures "")
foreach(rule ${rules})
    string(REPLACE "=" ";" parts "${rule}")
    list(GET parts 0 lower)
    list(GET parts 1 upper)
    string(REPLACE "|" ";" lowerFolders "${lower}")
    foreach(folder ${lowerFolders})
        file(GLOB_RECURSE sources "${SOURCE_DIR}/Game/${folder}/*.h" "${SOURCE_DIR}/Game/${folder}/*.cpp")
        foreach(source ${sources})
            file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"Game/(${upper})/")
            foreach(line ${includes})
                file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
                string(APPEND failures "${relative}: ${line}\n")
            endforeach()
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "includes against the layering:\n${failures}")
endif()
message(STATUS "layering holds")
