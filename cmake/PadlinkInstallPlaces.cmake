# Run by each install step that writes a place into an installed file or a link: the full place
# of every installed folder for the prefix that the install is run with (CMAKE_INSTALL_PREFIX, as
# `cmake --install --prefix` and CPack give it), not the prefix the build was configured with.
#
# Set by the caller: PADLINK_PLACES, pairs of a name and a folder (relative to the prefix, or
# absolute when configured so); PADLINK_RENDERED_DIR, where install-time files are made.
# Sets PADLINK_<name>_DIR for each, and PADLINK_DRIVER_DIR, PADLINK_DRIVER_PATH and
# PADLINK_SETTINGS_DIR.
#
# A relative folder lies below the prefix, as install() puts it; the configuration folder
# (SYSCONF) follows GNUInstallDirs: /etc for the prefix /usr, /etc/opt/<name> for /opt/<name>.

string(REGEX REPLACE "(.)/+$" "\\1" padlink_prefix "${CMAKE_INSTALL_PREFIX}")
if(padlink_prefix STREQUAL "/")
    set(padlink_base "")
else()
    set(padlink_base "${padlink_prefix}")
endif()

set(padlink_names "${PADLINK_PLACES}")
while(padlink_names)
    list(POP_FRONT padlink_names padlink_name padlink_dir)
    if(IS_ABSOLUTE "${padlink_dir}")
        set(padlink_full "${padlink_dir}")
    elseif(padlink_name STREQUAL "SYSCONF" AND padlink_prefix MATCHES "^/usr$")
        set(padlink_full "/${padlink_dir}")
    elseif(padlink_name STREQUAL "SYSCONF" AND padlink_prefix MATCHES "^/opt/"
           AND NOT padlink_prefix MATCHES "^/opt/homebrew/")
        set(padlink_full "/${padlink_dir}${padlink_prefix}")
    else()
        set(padlink_full "${padlink_base}/${padlink_dir}")
    endif()
    # Written into the unit's ExecStart and the layout file, which take a path as one word, and
    # systemd reads % as the start of a specifier: such a place cannot follow, so nothing is
    # installed.
    if(padlink_full MATCHES "[ \t\n\"'\\\\%$]")
        if(padlink_name MATCHES "^(BIN|LIBEXEC|SYSCONF|DATA)$")
            set(padlink_option "CMAKE_INSTALL_${padlink_name}DIR")
        else()
            set(padlink_option "PADLINK_${padlink_name}_DIR")
        endif()
        message(FATAL_ERROR "Cannot install into '${padlink_full}': the user unit and the "
                "driver's layout file take no blanks, quotes, backslashes, % or $ in a path. "
                "Install with another prefix (cmake --install --prefix, or configure with "
                "-DCMAKE_INSTALL_PREFIX=...), or configure the folder elsewhere "
                "(-D${padlink_option}=...).")
    endif()
    set(PADLINK_${padlink_name}_DIR "${padlink_full}")
endwhile()

set(PADLINK_DRIVER_DIR "${PADLINK_LIBEXEC_DIR}/padlink")
set(PADLINK_DRIVER_PATH "${PADLINK_DRIVER_DIR}/padlink")
set(PADLINK_SETTINGS_DIR "${PADLINK_SYSCONF_DIR}/padlink")

# Installs the link `link` (a full place) to `target` (a full place), as a relative link, so that
# it resolves inside a staging folder as in the installed system.
function(padlink_install_link target link)
    get_filename_component(dir "${link}" DIRECTORY)
    file(RELATIVE_PATH relative "${dir}" "${target}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${dir}")
    message(STATUS "Installing: $ENV{DESTDIR}${link} -> ${relative}")
    file(CREATE_LINK "${relative}" "$ENV{DESTDIR}${link}" SYMBOLIC)
endfunction()

# Installs `template` into the folder `dir` (a full place) as `name`, with @PADLINK_..._DIR@,
# @PADLINK_DRIVER_PATH@ and the like replaced by this install's places.
function(padlink_install_template template dir name)
    configure_file("${template}" "${PADLINK_RENDERED_DIR}/${name}" @ONLY)
    file(READ "${PADLINK_RENDERED_DIR}/${name}" text)
    if(text MATCHES "@[A-Za-z0-9_]+@")
        message(FATAL_ERROR "${template} names ${CMAKE_MATCH_0}, which is no install place")
    endif()
    file(INSTALL "${PADLINK_RENDERED_DIR}/${name}" DESTINATION "${dir}"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# Installs a file of `text` into the folder `dir` (a full place) as `name`.
function(padlink_install_text text dir name)
    file(WRITE "${PADLINK_RENDERED_DIR}/${name}" "${text}")
    file(INSTALL "${PADLINK_RENDERED_DIR}/${name}" DESTINATION "${dir}"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
