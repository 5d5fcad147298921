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
