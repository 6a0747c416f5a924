# Windows backends of the seam, the dialog layer with its resources, and the programs.
enable_language(RC)

# The simulated sensor's TCP server is built on Winsock here.
target_link_libraries(padlink_sim PUBLIC ws2_32)

padlink_glob(WIN32_SRC src/platform/win32)
add_library(padlink_win32 STATIC ${WIN32_SRC})
target_link_libraries(padlink_win32 PUBLIC padlink_platform setupapi hid ws2_32 user32
                      gdi32 advapi32)
# The A functions throughout, as the driver names them.
target_compile_definitions(padlink_win32 PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX)

# The dialog templates, the About text and the icon; linked into every program that runs the
# dialog (a resource in a static library would be dropped by the linker).
add_library(padlink_resources OBJECT src/platform/win32/padlink.rc)
target_include_directories(padlink_resources PRIVATE src/platform/win32)

# The manifest (per-monitor DPI awareness v2) and the version resource of the programs a person
# runs, one object library each.
function(padlink_program_resources target description)
    set(dir ${PROJECT_BINARY_DIR}/program_rc/${target})
    # The names go through a header: windres hands -D values to its preprocessor through a shell,
    # which would split a description at its blanks.
    file(CONFIGURE OUTPUT ${dir}/program_version.h CONTENT
"#define PADLINK_FILE_NAME \"${target}\"
#define PADLINK_ORIGINAL_NAME \"${target}.exe\"
#define PADLINK_DESCRIPTION \"${description}\"
#define PADLINK_VERSION \"${PROJECT_VERSION}\"
#define PADLINK_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}
#define PADLINK_VERSION_MINOR ${PROJECT_VERSION_MINOR}
#define PADLINK_VERSION_PATCH ${PROJECT_VERSION_PATCH}
")
    add_library(${target}_program_rc OBJECT src/platform/win32/program_resources.rc)
    target_include_directories(${target}_program_rc PRIVATE ${dir} src/platform/win32)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_program_rc>)
endfunction()

# The driver's message table for the Event Log: one message that shows each line as it is.
set(PADLINK_EVENTS_DIR ${PROJECT_BINARY_DIR}/events)
add_custom_command(
    OUTPUT ${PADLINK_EVENTS_DIR}/padlink_events.rc ${PADLINK_EVENTS_DIR}/padlink_events.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PADLINK_EVENTS_DIR}
    COMMAND ${PADLINK_MINGW_PREFIX}-windmc -r ${PADLINK_EVENTS_DIR} -h ${PADLINK_EVENTS_DIR}
            ${PROJECT_SOURCE_DIR}/src/platform/win32/padlink_events.mc
    DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/win32/padlink_events.mc
    COMMENT "Message table of the driver's events")
add_library(padlink_events OBJECT ${PADLINK_EVENTS_DIR}/padlink_events.rc)
target_include_directories(padlink_events PRIVATE ${PADLINK_EVENTS_DIR})

foreach(prog padlink padlink-sim)
    string(REPLACE "-" "_" stem ${prog})
    file(GLOB main CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/${stem}_main.cpp)
    if(main)
        add_executable(${prog} ${main} $<TARGET_OBJECTS:padlink_resources>)
        target_link_libraries(${prog} PRIVATE padlink_app padlink_win32 padlink_sim padlink_core)
        install(TARGETS ${prog} RUNTIME DESTINATION .)
    endif()
endforeach()

# padlinkctl.exe, a console program: the companion's commands from src/ctl over the driver's
# block, its status file and its main dialog (the *_win32.cpp variants). The calibration window
# is a window of its own here (targets_command_win32.cpp); Linux's X11 one is left out.
padlink_glob(CTL_SRC src/ctl)
list(FILTER CTL_SRC EXCLUDE REGEX "/target_window\\.cpp$")
add_library(padlink_ctl STATIC ${CTL_SRC})
target_link_libraries(padlink_ctl PUBLIC padlink_win32 padlink_core)
add_executable(padlinkctl ${PROJECT_SOURCE_DIR}/src/ctl/padlinkctl_win32_main.cpp)
target_link_libraries(padlinkctl PRIVATE padlink_ctl padlink_win32 padlink_core)
install(TARGETS padlinkctl RUNTIME DESTINATION .)
padlink_program_resources(padlinkctl "Padlink companion tool")

# The driver runs in the GUI subsystem: no console window of its own; one it was started from is
# attached to before main (program/console_attach.cpp).
target_sources(padlink PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/win32/program/console_attach.cpp
                               $<TARGET_OBJECTS:padlink_events>)
target_link_options(padlink PRIVATE -mwindows)
padlink_program_resources(padlink "Padlink pointer driver")

# The ZIP package: the programs, the settings beside them (the folder of the executable is the
# last settings folder) and the Windows read-me, in one folder "padlink-VERSION-windows".
install(FILES ${PROJECT_SOURCE_DIR}/packaging/settings/HW.txt
              ${PROJECT_SOURCE_DIR}/packaging/settings/cam.dat
              ${PROJECT_SOURCE_DIR}/packaging/windows/README-Windows.txt
        DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME padlink)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows)
set(CPACK_PACKAGE_FILE_NAME padlink-${PROJECT_VERSION}-windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Small Windows programs that stand in for the companion in tests.
file(GLOB WIN32_TOOLS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/win32/tools/*.cpp)
foreach(tool IN LISTS WIN32_TOOLS)
    get_filename_component(name ${tool} NAME_WE)
    string(REPLACE "_" "-" name ${name})
    add_executable(${name} ${tool})
    target_link_libraries(${name} PRIVATE user32)
endforeach()

# Whole programs under Wine: the driver with no sensor, with the companion's block, and with
# padlink-sim over TCP. It uses the one real "ScwMapFile" and the instance mutex, and runs alone:
# the sensor's protocol has real-time deadlines that a busy machine makes the driver miss.
if(PADLINK_TESTS AND CMAKE_CROSSCOMPILING)
    add_test(NAME win32_smoke COMMAND ${PROJECT_SOURCE_DIR}/scripts/smoke-windows.sh
                                      ${PROJECT_BINARY_DIR})
    set_tests_properties(win32_smoke PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK scwmapfile
                                                RUN_SERIAL TRUE TIMEOUT 600)
    # The driver as a Windows user meets it: subsystem and manifest, start at login, the user's
    # settings, where its lines go, scaled displays and the session's end.
    add_test(NAME win32_user COMMAND ${PROJECT_SOURCE_DIR}/scripts/smoke-windows-user.sh
                                     ${PROJECT_BINARY_DIR})
    set_tests_properties(win32_user PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK scwmapfile
                                               RUN_SERIAL TRUE TIMEOUT 600)
    # padlinkctl.exe against one driver: status, a calibration followed to its end, a cancel.
    add_test(NAME win32_ctl COMMAND ${PROJECT_SOURCE_DIR}/scripts/smoke-windows-ctl.sh
                                    ${PROJECT_BINARY_DIR})
    set_tests_properties(win32_ctl PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK scwmapfile
                                              RUN_SERIAL TRUE TIMEOUT 600)
endif()
