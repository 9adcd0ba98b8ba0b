# A screen reader (tests/gui/msaa_client_win.cpp) built for each architecture, whatever this
# build's own is, by the MinGW compiler of that architecture, statically: the 32-bit build
# reads its program with both (tests/gui/accessibility.sh); the x86-64 build's window check
# reads the places of the painted window, which only its program draws under Wine.
# uuid before oleacc: the x86-64 oleacc import library's IID_IAccessible is an import thunk,
# and a reader linked against it asks for an interface named by the thunk's code bytes.
foreach(arch IN ITEMS i686 x86_64)
  set(out ${CMAKE_BINARY_DIR}/msaa/${arch}/msaa_client.exe)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/msaa/${arch}
    COMMAND ${arch}-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -static
            -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp -o ${out}
            ${CMAKE_SOURCE_DIR}/tests/gui/msaa_client_win.cpp -luuid -loleacc -lole32 -loleaut32
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/msaa_client_win.cpp
    COMMENT "screen reader ${arch}"
    VERBATIM)
  add_custom_target(msaa_client_${arch} ALL DEPENDS ${out})
endforeach()
if(MIXARRO_ARCH STREQUAL "i686")
  add_test(NAME Accessibility.msaa
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/gui/accessibility.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Accessibility.msaa PROPERTIES TIMEOUT 600)
endif()
