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

set(PADLINK_DRIVER_SUBDIR "${CMAKE_INSTALL_LIBEXECDIR}/padlink")
set(PADLINK_DRIVER_DIR "${CMAKE_INSTALL_FULL_LIBEXECDIR}/padlink")
set(PADLINK_DRIVER_PATH "${PADLINK_DRIVER_DIR}/padlink")
# A full path: with the prefix /usr, GNUInstallDirs puts it at /etc rather than /usr/etc.
set(PADLINK_SYSTEM_SETTINGS_DIR "${CMAKE_INSTALL_FULL_SYSCONFDIR}/padlink")

# The driver tells by its own place whether it runs installed (and reads the user's folder,
# then the system folder) or from a build tree (and reads its own folder).
if(TARGET padlink_linux)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/platform/linux/linux_paths.cpp APPEND PROPERTY
                 COMPILE_DEFINITIONS "PADLINK_INSTALLED_DRIVER_DIR=\"${PADLINK_DRIVER_DIR}\""
                 "PADLINK_SYSTEM_SETTINGS_DIR=\"${PADLINK_SYSTEM_SETTINGS_DIR}\"")
    # The rule that grants the sensor's node, named when the driver may not open it.
    if(IS_ABSOLUTE "${PADLINK_UDEV_RULES_DIR}")
        set(udev_rule "${PADLINK_UDEV_RULES_DIR}/70-padlink.rules")
    else()
        set(udev_rule "${CMAKE_INSTALL_PREFIX}/${PADLINK_UDEV_RULES_DIR}/70-padlink.rules")
    endif()
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/platform/linux/linux_hid_hidapi.cpp APPEND
                 PROPERTY COMPILE_DEFINITIONS "PADLINK_UDEV_RULE=\"${udev_rule}\"")
endif()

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

# Where this configuration installs the driver and its settings, for the install tests.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/padlink-install-dirs.txt CONTENT
     "driver-dir ${PADLINK_DRIVER_DIR}\nsystem-settings-dir ${PADLINK_SYSTEM_SETTINGS_DIR}\n")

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
configure_file(${packaging}/linux/padlink.service.in ${PROJECT_BINARY_DIR}/padlink.service @ONLY)

if(TARGET padlink)
    install(TARGETS padlink RUNTIME DESTINATION ${PADLINK_DRIVER_SUBDIR})
    file(RELATIVE_PATH link_target "${CMAKE_INSTALL_FULL_BINDIR}" "${PADLINK_DRIVER_PATH}")
    install(CODE "
        set(link \"\$ENV{DESTDIR}${CMAKE_INSTALL_FULL_BINDIR}/padlink\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}${CMAKE_INSTALL_FULL_BINDIR}\")
        message(STATUS \"Installing: \${link} -> ${link_target}\")
        file(CREATE_LINK \"${link_target}\" \"\${link}\" SYMBOLIC)")
endif()
foreach(prog padlink-sim padlinkctl)
    if(TARGET ${prog})
        install(TARGETS ${prog} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

install(FILES ${PADLINK_HW_TXT} DESTINATION ${PADLINK_SYSTEM_SETTINGS_DIR} RENAME HW.txt)
install(FILES ${packaging}/settings/cam.dat ${packaging}/settings/Product_Def.dat.example
        DESTINATION ${PADLINK_SYSTEM_SETTINGS_DIR})
install(FILES ${PROJECT_BINARY_DIR}/70-padlink.rules DESTINATION ${PADLINK_UDEV_RULES_DIR})
install(FILES ${PROJECT_BINARY_DIR}/padlink.service DESTINATION ${PADLINK_SYSTEMD_USER_UNIT_DIR})
# Linked into the graphical session's wants, as a package enables a user unit for everyone: a
# sensor plugged in before the login works once the session is there, without an enable.
if(IS_ABSOLUTE "${PADLINK_SYSTEMD_USER_UNIT_DIR}")
    set(unit_dir "${PADLINK_SYSTEMD_USER_UNIT_DIR}")
else()
    # The prefix as the install is run (cmake --install --prefix may move it).
    set(unit_dir "\${CMAKE_INSTALL_PREFIX}/${PADLINK_SYSTEMD_USER_UNIT_DIR}")
endif()
install(CODE "
    set(wants \"\$ENV{DESTDIR}${unit_dir}/graphical-session.target.wants\")
    file(MAKE_DIRECTORY \"\${wants}\")
    message(STATUS \"Installing: \${wants}/padlink.service -> ../padlink.service\")
    file(CREATE_LINK ../padlink.service \"\${wants}/padlink.service\" SYMBOLIC)")
install(FILES ${packaging}/linux/padlink-uinput.conf DESTINATION ${PADLINK_MODULES_LOAD_DIR})
# The project's icon, named "padlink" wherever the desktop shows the driver.
install(FILES ${packaging}/icons/padlink.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
