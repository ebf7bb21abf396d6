# The browser build's libraries, under the names the desktop build finds through
# pkg-config: SDL2, Bullet, SQLite and Dear ImGui as built by scripts/web-libs.sh
# (DRIFT_WEB_LIBS, its prefixes), nlohmann-json and stb as Debian's headers alone.
if(NOT DRIFT_WEB_LIBS)
  message(FATAL_ERROR "web: DRIFT_WEB_LIBS names no library prefixes (scripts/web.sh passes them)")
endif()

# Before the C++ library's own headers: standard names for what it has under others.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-include)
# Exceptions on (the loaders catch parse errors); JS-based, which every browser runs.
add_compile_options(-fexceptions)
# clang 14 on the coroutine names above, and on g++'s own warning options.
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-unknown-warning-option)
add_link_options(-fexceptions)

function(drift_web_library target lib includes)
  set(found "")
  foreach(prefix ${DRIFT_WEB_LIBS})
    if(EXISTS ${prefix}/lib/${lib})
      set(found ${prefix})
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "web: ${lib} is in none of ${DRIFT_WEB_LIBS}")
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(dirs ${found}/include${includes})
  target_include_directories(${target} SYSTEM INTERFACE ${dirs})
  target_link_libraries(${target} INTERFACE ${found}/lib/${lib})
endfunction()

drift_web_library(PkgConfig::BULLET libbullet.a /bullet)
drift_web_library(PkgConfig::SQLITE libsqlite3.a "")
drift_web_library(PkgConfig::SDL2 libSDL2.a /SDL2)
drift_web_library(PkgConfig::IMGUI libimgui.a /imgui)

# Header-only Debian packages, seen through links so that no host include folder
# (with its C library headers) comes before the web's own.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers} ${host_headers}/stb)
file(CREATE_LINK /usr/include/nlohmann ${host_headers}/nlohmann SYMBOLIC)
foreach(header stb_image_write.h)
  file(CREATE_LINK /usr/include/stb/${header} ${host_headers}/stb/${header} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${host_headers})
add_library(PkgConfig::STB INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE ${host_headers}/stb)
# The page brings its own font; nothing to ask fontconfig.
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED GLOBAL)
# WebGL2, which is OpenGL ES 3.0.
add_library(OpenGL::OpenGL INTERFACE IMPORTED GLOBAL)
target_link_options(OpenGL::OpenGL INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
set(SDL2_FOUND TRUE)
set(IMGUI_FOUND TRUE)
set(STB_FOUND TRUE)
set(FONTCONFIG_FOUND TRUE)

foreach(prefix ${DRIFT_WEB_LIBS})
  if(EXISTS ${prefix}/lib/cmake/GTest)
    set(GTest_DIR ${prefix}/lib/cmake/GTest CACHE PATH "GoogleTest built for the web" FORCE)
  endif()
endforeach()
# Every program of the build (the page and the test suites) starts as on POSIX.
add_library(drift_web_startup OBJECT ${CMAKE_CURRENT_LIST_DIR}/web-startup.cpp)
link_libraries(drift_web_startup)

# ImGui's GL backend in its ES 3 form.
add_compile_definitions(IMGUI_IMPL_OPENGL_ES3)
