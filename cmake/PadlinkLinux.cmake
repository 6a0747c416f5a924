# Linux backends of the seam and the programs built on them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(EVDEV REQUIRED IMPORTED_TARGET libevdev)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext xtst xrandr)
pkg_check_modules(DRM IMPORTED_TARGET libdrm)

# The calibration window's wire format and socket, spoken by the backend and by padlinkctl.
padlink_glob(COMPANION_SRC src/companion)
add_library(padlink_companion STATIC ${COMPANION_SRC})
target_include_directories(padlink_companion PUBLIC src)

# padlink-sim can serve the calibration window itself (--cal-window).
target_link_libraries(padlink_sim PUBLIC padlink_companion)

padlink_glob(LINUX_SRC src/platform/linux)
add_library(padlink_linux STATIC ${LINUX_SRC})
target_link_libraries(padlink_linux PUBLIC padlink_platform padlink_companion PkgConfig::HIDAPI
                      PkgConfig::UDEV PkgConfig::EVDEV PkgConfig::X11 rt)
if(DRM_FOUND)
    target_link_libraries(padlink_linux PUBLIC PkgConfig::DRM)
    target_compile_definitions(padlink_linux PRIVATE PADLINK_HAVE_DRM=1)
endif()

# The companion tool's own pieces (status, calibrate, targets, watch).
padlink_glob(CTL_SRC src/ctl)
if(CTL_SRC)
    add_library(padlink_ctl STATIC ${CTL_SRC})
    target_link_libraries(padlink_ctl PUBLIC padlink_linux padlink_companion padlink_core)
endif()

foreach(prog padlink padlink-sim padlinkctl)
    string(REPLACE "-" "_" stem ${prog})
    file(GLOB main CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/${stem}_main.cpp)
    if(main)
        add_executable(${prog} ${main})
        target_link_libraries(${prog} PRIVATE padlink_app padlink_linux padlink_sim padlink_core)
        if(TARGET padlink_ctl AND prog STREQUAL "padlinkctl")
            target_link_libraries(${prog} PRIVATE padlink_ctl)
        endif()
    endif()
endforeach()

include(cmake/PadlinkInstall.cmake)
include(cmake/PadlinkPackage.cmake)
