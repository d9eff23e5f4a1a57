# OpenCV's modules from Debian's per-module packages (libopencv-imgproc-dev, ...), which ship
# headers and libraries without CMake's package files: varnel_opencv(core imgproc ...) makes an
# imported target OpenCV::<module> for each module asked for.
function(varnel_opencv)
  find_path(VARNEL_OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
  foreach(module ${ARGN})
    if(TARGET OpenCV::${module})
      continue()
    endif()
    find_library(VARNEL_OPENCV_${module} opencv_${module} REQUIRED)
    add_library(OpenCV::${module} UNKNOWN IMPORTED GLOBAL)
    set_target_properties(OpenCV::${module} PROPERTIES
        IMPORTED_LOCATION ${VARNEL_OPENCV_${module}}
        INTERFACE_INCLUDE_DIRECTORIES ${VARNEL_OPENCV_INCLUDE})
  endforeach()
endfunction()
