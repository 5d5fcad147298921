set(ZV_FOLDER_LIBRARIES "")

# zv_add_folder_library(<folder>): a static library "zv_<folder>" from every source
# below <folder>; shell/main.cpp is the program's entry and stays out of it.
function(zv_add_folder_library dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h
    ${PROJECT_SOURCE_DIR}/${dir}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/shell/main\\.cpp$")
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  string(REPLACE "/" "_" name "zv_${dir}")
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC zv_deps)
  set(ZV_FOLDER_LIBRARIES ${ZV_FOLDER_LIBRARIES} ${name} PARENT_SCOPE)
endfunction()

# zv_link_program(<target>): links every folder library inside one group, so the
# libraries may call each other in either direction.
function(zv_link_program target)
  add_dependencies(${target} zv_generated_sources)  # generated headers come first
  target_link_libraries(${target} PRIVATE
    -Wl,--start-group ${ZV_FOLDER_LIBRARIES} -Wl,--end-group zv_deps)
endfunction()

# Layers run one way: the media, service and core folders never reach up into a window, and the
# core reaches nothing but the platform layer. Where lower code has to call a window, it declares
# a small interface of its own that the window library implements and registers. Both the
# #include lines and the libraries' links are checked; a breach fails configuration.
set(ZV_LOWER_FOLDERS platform core framework config player encoder mixing output input protocol
    pcmsource cg service guest)
set(ZV_WINDOW_FOLDERS ui shell mainwindow dialog settings workspace tools)

# The folder an include path or a source path (relative to the project) starts with.
function(zv_top_folder path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# Fails when a source below <dir> includes a header of a folder it may not reach. <forbidden>
# lists forbidden top folders; with ONLY, every folder but <allowed> is forbidden.
function(zv_check_includes dir)
  cmake_parse_arguments(arg "" "" "FORBIDDEN;ONLY" ${ARGN})
  file(GLOB_RECURSE srcs ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h
       ${PROJECT_SOURCE_DIR}/${dir}/*.c)
  foreach(src ${srcs})
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
      zv_top_folder("${header}" top)
      if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${top} OR NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${top})
        continue()  # a system or third-party header
      endif()
      set(bad FALSE)
      if(arg_ONLY AND NOT top IN_LIST arg_ONLY)
        set(bad TRUE)
      elseif(top IN_LIST arg_FORBIDDEN)
        set(bad TRUE)
      endif()
      if(bad)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
        message(FATAL_ERROR "${rel} includes \"${header}\": ${dir}/ may not reach ${top}/ "
                            "(declare an interface in ${dir}/ and let ${top}/ implement it)")
      endif()
    endforeach()
  endforeach()
endfunction()

# Fails when a lower folder's library links a window folder's library (directly or through its
# interface).
function(zv_check_links)
  set(windows "")
  foreach(lib ${ZV_FOLDER_LIBRARIES})
    string(REGEX REPLACE "^zv_" "" folder "${lib}")
    zv_top_folder("${folder}" top)
    if(top IN_LIST ZV_WINDOW_FOLDERS)
      list(APPEND windows ${lib})
    endif()
  endforeach()
  foreach(lib ${ZV_FOLDER_LIBRARIES})
    string(REGEX REPLACE "^zv_" "" folder "${lib}")
    zv_top_folder("${folder}" top)
    if(NOT top IN_LIST ZV_LOWER_FOLDERS)
      continue()
    endif()
    get_target_property(links ${lib} LINK_LIBRARIES)
    get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(link ${links} ${interface})
      if(link IN_LIST windows)
        message(FATAL_ERROR "${lib} links the window library ${link}: ${top}/ may not reach a window")
      endif()
    endforeach()
  endforeach()
endfunction()

# The include check of every lower folder.
function(zv_check_layer_includes)
  foreach(dir ${ZV_LOWER_FOLDERS})
    if(dir STREQUAL "core")
      zv_check_includes(core ONLY core platform)
    else()
      zv_check_includes(${dir} FORBIDDEN ${ZV_WINDOW_FOLDERS})
    endif()
  endforeach()
endfunction()

# Runs both checks once every target has its links (deferred to the end of the top directory).
function(zv_check_layers)
  zv_check_layer_includes()
  zv_check_links()
endfunction()
