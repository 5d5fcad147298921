# One case of the layer check: runs the include check of cmake/ZvTargets.cmake over the
# small tree at ROOT, as configuration does. A breach ends this script with an error.
#   cmake -DZV_SOURCE_DIR=<project> -DROOT=<tree> -P LayerCheckCase.cmake
cmake_policy(VERSION 3.20)
include(${ZV_SOURCE_DIR}/cmake/ZvTargets.cmake)
set(PROJECT_SOURCE_DIR ${ROOT})
zv_check_layer_includes()
