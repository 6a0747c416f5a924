# The installed layout on Linux. The driver reads its settings from its own folder, so it lives
# with them in libexec/padlink, with a link in bin for starting it by hand. The udev rules, the
# systemd user unit and the modules-load file go where udev, systemd and the boot look for them
# under the prefix (/usr for a package).
include(GNUInstallDirs)

set(PADLINK_HW_TXT "${PROJECT_SOURCE_DIR}/packaging/settings/HW.txt" CACHE FILEPATH
    "HW.txt to install; the udev rule takes the sensor's USB ids from it")
set(PADLINK_VENDOR_ID "" CACHE STRING "Sensor's USB vendor id (hex); empty: from PADLINK_HW_TXT")
set(PADLINK_PRODUCT_ID "" CACHE STRING "Sensor's USB product id (hex); empty: from PADLINK_HW_TXT")
set(PADLINK_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the udev rules go")
set(PADLINK_SYSTEMD_USER_UNIT_DIR "lib/systemd/user" CACHE STRING "Where the user unit goes")
set(PADLINK_MODULES_LOAD_DIR "lib/modules-load.d" CACHE STRING "Where modules-load.d files go")

set(PADLINK_SETTINGS_SUBDIR "${CMAKE_INSTALL_LIBEXECDIR}/padlink")
set(PADLINK_SETTINGS_DIR "${CMAKE_INSTALL_FULL_LIBEXECDIR}/padlink")
set(PADLINK_DRIVER_PATH "${PADLINK_SETTINGS_DIR}/padlink")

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
    install(TARGETS padlink RUNTIME DESTINATION ${PADLINK_SETTINGS_SUBDIR})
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

install(FILES ${PADLINK_HW_TXT} DESTINATION ${PADLINK_SETTINGS_SUBDIR} RENAME HW.txt)
install(FILES ${packaging}/settings/cam.dat ${packaging}/settings/Product_Def.dat.example
        DESTINATION ${PADLINK_SETTINGS_SUBDIR})
install(FILES ${PROJECT_BINARY_DIR}/70-padlink.rules DESTINATION ${PADLINK_UDEV_RULES_DIR})
install(FILES ${PROJECT_BINARY_DIR}/padlink.service DESTINATION ${PADLINK_SYSTEMD_USER_UNIT_DIR})
install(FILES ${packaging}/linux/padlink-uinput.conf DESTINATION ${PADLINK_MODULES_LOAD_DIR})
