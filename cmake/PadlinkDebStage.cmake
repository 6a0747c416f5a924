# Run by CPack on the staged package tree (CPACK_TEMPORARY_DIRECTORY) before it makes the Debian
# package: lists every file below /etc as a conffile, and adds the files that only the package
# holds: its copyright, its changelog (from the project's version; a native package's, since the
# package is made from the project's own tree) and its lintian overrides.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
# The paths below are full ones already: file(INSTALL) must not put the staging folder before them.
set(ENV{DESTDIR} "")
if(NOT IS_DIRECTORY "${root}/usr")
    message(FATAL_ERROR "CPack staged no tree at '${root}'")
endif()
set(source "${CPACK_PADLINK_SOURCE_DIR}/packaging/debian")

file(GLOB_RECURSE etc_files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/etc/*")
list(SORT etc_files)
set(conffiles "")
foreach(file IN LISTS etc_files)
    string(APPEND conffiles "/${file}\n")
endforeach()
file(WRITE "${CPACK_PADLINK_CONTROL_DIR}/conffiles" "${conffiles}")

set(doc "${root}/usr/share/doc/${CPACK_PACKAGE_NAME}")
file(INSTALL "${source}/copyright" DESTINATION "${doc}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The changelog's date: the last commit's when the sources are a git checkout, so that the same
# sources make the same package.
execute_process(COMMAND git -C "${CPACK_PADLINK_SOURCE_DIR}" log -1 --format=%aD
                OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(date STREQUAL "")
    execute_process(COMMAND date -R OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/../changelog"
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${CPACK_PACKAGE_VERSION}.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
execute_process(COMMAND gzip -9nf "${CPACK_TEMPORARY_DIRECTORY}/../changelog"
                COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL "${CPACK_TEMPORARY_DIRECTORY}/../changelog.gz" DESTINATION "${doc}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${source}/padlink.lintian-overrides" DESTINATION "${root}/usr/share/lintian/overrides"
     RENAME "${CPACK_PACKAGE_NAME}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
