# Collects the .cpp files of the given folders (not their subfolders). Files named *_main.cpp
# hold a program's entry and are left to that program's target. Variants of one piece for one
# family of systems are sibling files: X_win32.cpp takes the place of X.cpp on Windows and is
# left out elsewhere; X_posix.cpp is left out on Windows.
function(padlink_glob out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
        list(FILTER found EXCLUDE REGEX "_main\\.cpp$")
        if(WIN32)
            list(FILTER found EXCLUDE REGEX "_posix\\.cpp$")
            set(variants ${found})
            list(FILTER variants INCLUDE REGEX "_win32\\.cpp$")
            foreach(variant IN LISTS variants)
                string(REGEX REPLACE "_win32\\.cpp$" ".cpp" replaced ${variant})
                list(REMOVE_ITEM found ${replaced})
            endforeach()
        else()
            list(FILTER found EXCLUDE REGEX "_win32\\.cpp$")
        endif()
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()
