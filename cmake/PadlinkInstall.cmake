# The installed layout on Linux. The driver lives in libexec/padlink, with a link in bin for
# starting it by hand; its system-wide settings go to the system configuration folder
# (/etc/padlink for a package), where a package upgrade keeps what the administrator changed, and
# each user may put their own in ~/.config/padlink. The udev rules, the systemd user unit and the
# modules-load file go where udev, systemd and the boot look for them under the prefix (/usr for a
# package).
include(GNUInstallDirs)

set(PADLINK_HW_TXT "${PROJECT_SOURCE_DIR}/packaging/settings/HW.txt" CACHE FILEPATH
    "HW.txt to install; the udev rule takes the sensor's USB ids from it")
set(PADLINK_VENDOR_ID "" CACHE STRING "Sensor's USB vendor id (hex); empty: from PADLINK_HW_TXT")
set(PADLINK_PRODUCT_ID "" CACHE STRING "Sensor's USB product id (hex); empty: from PADLINK_HW_TXT")
set(PADLINK_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the udev rules go")
set(PADLINK_SYSTEMD_USER_UNIT_DIR "lib/systemd/user" CACHE STRING "Where the user unit goes")
set(PADLINK_MODULES_LOAD_DIR "lib/modules-load.d" CACHE STRING "Where modules-load.d files go")

# Every installed folder, relative to the prefix (absolute only when configured so). The install
# steps make full places of them with the prefix that the install is run with, which
# `cmake --install --prefix` and CPack may change: see cmake/PadlinkInstallPlaces.cmake, which
# gives them as PADLINK_<name>_DIR, and PADLINK_DRIVER_PATH and PADLINK_SETTINGS_DIR. Nothing in
# the build holds an installed path: the driver finds its settings folder and its udev rule
# through the layout file installed beside it.
set(PADLINK_PLACES
    BIN "${CMAKE_INSTALL_BINDIR}"
    LIBEXEC "${CMAKE_INSTALL_LIBEXECDIR}"
    SYSCONF "${CMAKE_INSTALL_SYSCONFDIR}"
    DATA "${CMAKE_INSTALL_DATADIR}"
    UDEV_RULES "${PADLINK_UDEV_RULES_DIR}"
    SYSTEMD_USER_UNIT "${PADLINK_SYSTEMD_USER_UNIT_DIR}"
    MODULES_LOAD "${PADLINK_MODULES_LOAD_DIR}")
set(padlink_places_code "
    set(PADLINK_PLACES \"${PADLINK_PLACES}\")
    set(PADLINK_RENDERED_DIR \"${PROJECT_BINARY_DIR}/install-time\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/PadlinkInstallPlaces.cmake\")")

# An install step that uses the places of this install (`code` is run at install time: a
# bracket argument keeps its ${PADLINK_..._DIR} for then).
function(padlink_install_code code)
    install(CODE "${padlink_places_code}\n${code}")
endfunction()

# Configures `template` into `output` with this build's values (@ONLY), keeping the install
# places (@PADLINK_BIN_DIR@, @PADLINK_DRIVER_PATH@ and the like) for the install step, which
# fills them in with padlink_install_template.
function(padlink_configure_for_install template output)
    set(places ${PADLINK_PLACES})
    while(places)
        list(POP_FRONT places name dir)
        set(PADLINK_${name}_DIR "@PADLINK_${name}_DIR@")
    endwhile()
    foreach(name DRIVER_DIR DRIVER_PATH SETTINGS_DIR)
        set(PADLINK_${name} "@PADLINK_${name}@")
    endforeach()
    configure_file(${template} ${output} @ONLY)
endfunction()

# Checked before anything is installed: a prefix whose places cannot be written into the
# installed files stops the install here, not halfway.
padlink_install_code("")

# The driver's exit codes, from the one header that defines them, as PADLINK_EXIT_NO_SENSOR and
# the like for the user unit.
set(exit_codes_h "${PROJECT_SOURCE_DIR}/src/platform/exit_codes.h")
file(STRINGS ${exit_codes_h} exit_code_lines REGEX "inline constexpr int k[A-Za-z]+ = [0-9]+;")
foreach(line IN LISTS exit_code_lines)
    string(REGEX REPLACE ".*int k([A-Za-z]+) = ([0-9]+);.*" "\\1" name "${line}")
    string(REGEX REPLACE ".*int k([A-Za-z]+) = ([0-9]+);.*" "\\2" value "${line}")
    string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name "${name}")
    string(TOUPPER "${name}" name)
    set(PADLINK_EXIT_${name} ${value})
endforeach()
foreach(code NO_SENSOR BAD_COMMAND_LINE BAD_SETTINGS)
    if(NOT DEFINED PADLINK_EXIT_${code})
        message(FATAL_ERROR "${exit_codes_h} defines no exit code for ${code}")
    endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exit_codes_h})

# The folders of this configuration, below the prefix, for the install tests.
string(CONCAT install_dirs "prefix ${CMAKE_INSTALL_PREFIX}\n"
       "libexec-dir ${CMAKE_INSTALL_LIBEXECDIR}\nsysconf-dir ${CMAKE_INSTALL_SYSCONFDIR}\n")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/padlink-install-dirs.txt CONTENT "${install_dirs}")

# Value of label `label` in an HW.txt (label/value pairs, whitespace-separated).
function(padlink_hw_value file label out)
    file(READ "${file}" text)
    string(REGEX MATCHALL "[^ \t\r\n]+" tokens "${text}")
    list(LENGTH tokens count)
    # The ids are the 30th and 31st pairs: only the order counts, not the label's spelling.
    if(label STREQUAL "vendorID")
        set(index 59)
    else()
        set(index 61)
    endif()
    if(count LESS_EQUAL ${index})
        message(FATAL_ERROR "${file} holds fewer than 31 label/value pairs")
    endif()
    list(GET tokens ${index} value)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A USB id as udev shows it: four lowercase hex digits.
function(padlink_usb_id value out)
    string(TOLOWER "${value}" id)
    string(REGEX REPLACE "^0x" "" id "${id}")
    if(NOT id MATCHES "^[0-9a-f]+$")
        message(FATAL_ERROR "'${value}' is not a hexadecimal USB id")
    endif()
    string(REGEX REPLACE "^0+" "" id "${id}")
    string(LENGTH "${id}" length)
    if(length GREATER 4)
        message(FATAL_ERROR "'${value}' is not a 16-bit USB id")
    endif()
    while(length LESS 4)
        string(PREPEND id "0")
        math(EXPR length "${length} + 1")
    endwhile()
    set(${out} "${id}" PARENT_SCOPE)
endfunction()

foreach(kind VENDOR PRODUCT)
    set(value "${PADLINK_${kind}_ID}")
    if(value STREQUAL "")
        if(kind STREQUAL "VENDOR")
            padlink_hw_value("${PADLINK_HW_TXT}" vendorID value)
        else()
            padlink_hw_value("${PADLINK_HW_TXT}" productID value)
        endif()
    endif()
    padlink_usb_id("${value}" id)
    set(PADLINK_${kind}_ID "${id}")
endforeach()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PADLINK_HW_TXT})
set(packaging "${PROJECT_SOURCE_DIR}/packaging")
configure_file(${packaging}/linux/70-padlink.rules.in ${PROJECT_BINARY_DIR}/70-padlink.rules @ONLY)
padlink_configure_for_install(${packaging}/linux/padlink.service.in
                              ${PROJECT_BINARY_DIR}/padlink.service.in)

# The driver, with a link in bin for starting it by hand, and its layout file: where its settings
# folder and its udev rule lie, relative to the driver's folder.
if(TARGET padlink)
    install(TARGETS padlink RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/padlink)
    padlink_install_code([[
        padlink_install_link("${PADLINK_DRIVER_PATH}" "${PADLINK_BIN_DIR}/padlink")
        file(RELATIVE_PATH settings "${PADLINK_DRIVER_DIR}" "${PADLINK_SETTINGS_DIR}")
        file(RELATIVE_PATH rule "${PADLINK_DRIVER_DIR}"
             "${PADLINK_UDEV_RULES_DIR}/70-padlink.rules")
        padlink_install_text("system-settings ${settings}\nudev-rule ${rule}\n"
                             "${PADLINK_DRIVER_DIR}" layout)]])
endif()
foreach(prog padlink-sim padlinkctl)
    if(TARGET ${prog})
        install(TARGETS ${prog} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

padlink_install_code("
    file(INSTALL \"${PADLINK_HW_TXT}\" DESTINATION \"\${PADLINK_SETTINGS_DIR}\" RENAME HW.txt
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(INSTALL \"${packaging}/settings/cam.dat\"
         \"${packaging}/settings/Product_Def.dat.example\" DESTINATION \"\${PADLINK_SETTINGS_DIR}\"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")
install(FILES ${PROJECT_BINARY_DIR}/70-padlink.rules DESTINATION ${PADLINK_UDEV_RULES_DIR})
# The user unit, and its link into the graphical session's wants: the unit is enabled for every
# user as the package installs it, so that a sensor plugged in before the login works once the
# session is there. One user opts out with `systemctl --user mask padlink.service`.
padlink_install_code("
    padlink_install_template(\"${PROJECT_BINARY_DIR}/padlink.service.in\"
                             \"\${PADLINK_SYSTEMD_USER_UNIT_DIR}\" padlink.service)
    padlink_install_link(\"\${PADLINK_SYSTEMD_USER_UNIT_DIR}/padlink.service\"
        \"\${PADLINK_SYSTEMD_USER_UNIT_DIR}/graphical-session.target.wants/padlink.service\")")
install(FILES ${packaging}/linux/padlink-uinput.conf DESTINATION ${PADLINK_MODULES_LOAD_DIR})
# The project's icon, named "padlink" wherever the desktop shows the driver.
install(FILES ${packaging}/icons/padlink.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
