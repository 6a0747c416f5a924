# Collects the .cpp files of the given folders (not their subfolders). Files named *_main.cpp
# hold a program's entry and are left to that program's target. Variants of one piece for one
# family of systems are sibling files: *_win32.cpp is built only for Windows, *_posix.cpp only
# elsewhere.
function(padlink_glob out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
        list(FILTER found EXCLUDE REGEX "_main\\.cpp$")
        if(WIN32)
            list(FILTER found EXCLUDE REGEX "_posix\\.cpp$")
        else()
            list(FILTER found EXCLUDE REGEX "_win32\\.cpp$")
        endif()
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()
