# Every dependency comes from Debian's packages.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Xml Sql Multimedia Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample libavdevice libavfilter)
pkg_check_modules(X264 REQUIRED IMPORTED_TARGET x264)
pkg_check_modules(GLOG REQUIRED IMPORTED_TARGET libglog)
pkg_check_modules(INIH REQUIRED IMPORTED_TARGET INIReader)
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
pkg_check_modules(LIBRTMP REQUIRED IMPORTED_TARGET librtmp)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
find_library(YUV_LIBRARY NAMES libyuv.a yuv REQUIRED)  # Debian ships no pkg-config file
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
find_package(Threads REQUIRED)

# Compile settings and third-party libraries shared by every folder library.
add_library(zv_deps INTERFACE)
target_include_directories(zv_deps INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(zv_deps INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(zv_deps INTERFACE GLOG_CUSTOM_PREFIX_SUPPORT)
target_link_libraries(zv_deps INTERFACE
  Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Xml Qt5::Sql Qt5::Multimedia
  PkgConfig::FFMPEG PkgConfig::X264 PkgConfig::GLOG PkgConfig::INIH PkgConfig::SPEEXDSP PkgConfig::LIBRTMP
  PkgConfig::CAIRO
  ${YUV_LIBRARY} ${MP3LAME_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS})
