# Windows backends of the seam, the dialog layer with its resources, and the programs.
enable_language(RC)

# The simulated sensor's TCP server is built on Winsock here.
target_link_libraries(padlink_sim PUBLIC ws2_32)

padlink_glob(WIN32_SRC src/platform/win32)
add_library(padlink_win32 STATIC ${WIN32_SRC})
target_link_libraries(padlink_win32 PUBLIC padlink_platform setupapi hid ws2_32 user32
                      gdi32)
# The A functions throughout, as the driver names them.
target_compile_definitions(padlink_win32 PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX)

# The dialog templates, the About text and the icon; linked into every program that runs the
# dialog (a resource in a static library would be dropped by the linker).
add_library(padlink_resources OBJECT src/platform/win32/padlink.rc)
target_include_directories(padlink_resources PRIVATE src/platform/win32)

foreach(prog padlink padlink-sim)
    string(REPLACE "-" "_" stem ${prog})
    file(GLOB main CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/${stem}_main.cpp)
    if(main)
        add_executable(${prog} ${main} $<TARGET_OBJECTS:padlink_resources>)
        target_link_libraries(${prog} PRIVATE padlink_app padlink_win32 padlink_sim padlink_core)
        install(TARGETS ${prog} RUNTIME DESTINATION bin)
    endif()
endforeach()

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
endif()
