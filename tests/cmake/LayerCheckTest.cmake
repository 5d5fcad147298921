# The configure-time layer check against trees of its own: each case is one source file with one
# include line in an otherwise empty project tree, and whether configuration must refuse it.
#   cmake -DZV_SOURCE_DIR=<project> -DWORK=<scratch folder> -P LayerCheckTest.cmake
cmake_policy(VERSION 3.20)
set(cases
  # file                 include line                           refused
  "cg/ZvA.cpp|#include \"ui/cg/ZVCGItemWindow.h\"|1"
  "cg/ZvA.h|  #  include \"shell/ZVSplashScreen.h\"|1"
  "service/ZvA.h|#include \"shell/ZVBaseDlg.h\"|1"
  "encoder/sub/ZvA.cpp|#include <dialog/ZvX.h>|1"
  "pcmsource/ZvA.c|#include \"mainwindow/ZVCorvanta.h\"|1"
  "core/events/ZvA.h|#include \"guest/Activity.h\"|1"
  "core/ZvA.h|#include \"config/ZvEncoderSetting.h\"|1"
  "core/ZvA.h|#include \"platform/ZvClock.h\"|0"
  "core/ZvA.cpp|#include \"moc_ZvA.cpp\"|0"
  "config/ZvA.h|#include \"encoder/CZvEncoderInterface.h\"|0"
  "cg/ZvA.h|#include \"core/events/Activity.h\"|0"
  "core/ZvA.h|#include <QtWidgets/QWidget>|0"
  "cg/ZvA.h|// #include \"ui/cg/ZVCGItemWindow.h\" is what a window does|0"
  "ui/cg/ZvA.h|#include \"cg/ZVCG.h\"|0"
  "shell/ZvA.h|#include \"ui/cg/ZvCGWindowFactory.h\"|0"
)
set(failures 0)
set(n 0)
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 refused)
  math(EXPR n "${n} + 1")
  set(root ${WORK}/case${n})
  file(REMOVE_RECURSE ${root})
  # Every folder the include names exists, as in the project.
  foreach(dir ui cg shell service encoder dialog pcmsource mainwindow core guest config platform)
    file(MAKE_DIRECTORY ${root}/${dir})
  endforeach()
  file(WRITE ${root}/${file} "#pragma once\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DZV_SOURCE_DIR=${ZV_SOURCE_DIR} -DROOT=${root}
                          -P ${CMAKE_CURRENT_LIST_DIR}/LayerCheckCase.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    set(got 0)
  else()
    set(got 1)
  endif()
  if(NOT got EQUAL refused)
    message(SEND_ERROR "${file} with '${line}': refused ${got}, expected ${refused}\n${err}")
    math(EXPR failures "${failures} + 1")
  elseif(got AND NOT err MATCHES "${file} includes")
    message(SEND_ERROR "${file} with '${line}' refused without naming the file:\n${err}")
    math(EXPR failures "${failures} + 1")
  endif()
  file(REMOVE_RECURSE ${root})
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${n} layer check cases failed")
endif()
