# Every dependency comes from Debian's packages.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Xml Sql Multimedia Test X11Extras)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample libavdevice libavfilter)
pkg_check_modules(X264 REQUIRED IMPORTED_TARGET x264)
pkg_check_modules(GLOG REQUIRED IMPORTED_TARGET libglog)
pkg_check_modules(INIH REQUIRED IMPORTED_TARGET INIReader)
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
pkg_check_modules(LIBRTMP REQUIRED IMPORTED_TARGET librtmp)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms)
pkg_check_modules(ACE REQUIRED IMPORTED_TARGET ACE)
pkg_check_modules(MFX REQUIRED IMPORTED_TARGET libmfx libva libva-drm)
pkg_check_modules(NVENC REQUIRED IMPORTED_TARGET ffnvcodec)  # headers only; the driver is loaded at run time
find_path(RAPIDJSON_INCLUDE rapidjson/document.h REQUIRED)  # header-only
find_program(PROTOC protoc REQUIRED)
find_library(HTTP_PARSER_LIBRARY http_parser REQUIRED)
find_path(HTTP_PARSER_INCLUDE http_parser.h REQUIRED)
# Debian's core/imgproc packages ship no pkg-config or CMake file.
find_path(OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIBRARY opencv_imgproc REQUIRED)
find_library(YUV_LIBRARY NAMES libyuv.a yuv REQUIRED)  # Debian ships no pkg-config file
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)  # stored passwords, update package signatures

# Compile settings and third-party libraries shared by every folder library.
add_library(zv_deps INTERFACE)
target_include_directories(zv_deps INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
target_include_directories(zv_deps SYSTEM INTERFACE ${OPENCV_INCLUDE})
target_compile_options(zv_deps INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(zv_deps INTERFACE GLOG_CUSTOM_PREFIX_SUPPORT)
target_link_libraries(zv_deps INTERFACE
  Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Xml Qt5::Sql Qt5::Multimedia
  PkgConfig::FFMPEG PkgConfig::X264 PkgConfig::GLOG PkgConfig::INIH PkgConfig::SPEEXDSP PkgConfig::LIBRTMP
  PkgConfig::CAIRO PkgConfig::PROTOBUF PkgConfig::HIDAPI PkgConfig::UDEV PkgConfig::XCB PkgConfig::ACE
  PkgConfig::MFX PkgConfig::NVENC Qt5::X11Extras
  ${HTTP_PARSER_LIBRARY} ${OPENCV_CORE_LIBRARY} ${OPENCV_IMGPROC_LIBRARY}
  ${YUV_LIBRARY} ${MP3LAME_LIBRARY} OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS})
