# Makes the Debian package of the build with CPack and reads it back with dpkg-deb: its control
# fields, dependencies found from the programs, the installed files and nothing more, owned by
# root, and no trace of the build folder in any of them.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DAPP_ID=... -DVERSION=... -DPROGRAMS=a,b -DMAN_PAGES=...
#         -DCPACK=... -DDPKG_DEB=... -P check_deb_package.cmake

cmake_minimum_required(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake)

set(out ${WORK_DIR}/package)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${out}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB debs ${out}/nocturo_${VERSION}_*.deb)
list(LENGTH debs count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack -G DEB made ${count} packages named nocturo_${VERSION}_*.deb:\n${output}")
endif()

set(failures "")
execute_process(COMMAND ${DPKG_DEB} --info ${debs} OUTPUT_VARIABLE info RESULT_VARIABLE status)
foreach(field
    "Package: nocturo"
    "Version: ${VERSION}"
    "Section: science"
    "Maintainer: [^<\n]+ <[^@>\n]+@[^>\n]+>"
    "Description: [^\n]+\n  [^\n]+")
  if(NOT info MATCHES "\n ${field}")
    list(APPEND failures "the control data lacks \"${field}\"")
  endif()
endforeach()
string(REGEX MATCH "\n Depends: ([^\n]*)" ignored "${info}")
set(depends "${CMAKE_MATCH_1}")
# Found in the programs by dpkg-shlibdeps (with their least versions), and the SVG plug-ins.
foreach(package libc6 libstdc\\+\\+6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6)
  if(NOT depends MATCHES "(^|, )${package}( \\(>= [^)]+\\))?(,|$)")
    list(APPEND failures "Depends lacks ${package}: ${depends}")
  endif()
endforeach()
if(NOT depends MATCHES "\\(>= ")
  list(APPEND failures "Depends has no least version, so dpkg-shlibdeps did not run: ${depends}")
endif()

# Lines of --contents: mode, owner/group, size, date, time, ./path.
execute_process(COMMAND ${DPKG_DEB} --contents ${debs} OUTPUT_VARIABLE contents)
string(REPLACE "\n" ";" entries "${contents}")
set(found "")
foreach(entry IN LISTS entries)
  if(entry MATCHES "^-[^ ]+ +([^ ]+) .* \\./usr/(.*)$")
    list(APPEND found "${CMAKE_MATCH_2}")
    if(NOT CMAKE_MATCH_1 STREQUAL "root/root")
      list(APPEND failures "${CMAKE_MATCH_2} is owned by ${CMAKE_MATCH_1}")
    endif()
  elseif(entry MATCHES "^-.* \\./(.*)$")
    list(APPEND failures "outside /usr: ${CMAKE_MATCH_1}")
  endif()
endforeach()
compare_installed_files("${found}" failures)

execute_process(COMMAND ${DPKG_DEB} -x ${debs} ${out}/root RESULT_VARIABLE status)
file(GLOB_RECURSE unpacked LIST_DIRECTORIES false ${out}/root/*)
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" build_pattern "${BUILD_DIR}")
foreach(file IN LISTS unpacked)
  file(STRINGS ${file} traces REGEX "${build_pattern}" LIMIT_COUNT 1)
  if(traces)
    list(APPEND failures "${file} names the build folder: ${traces}")
  endif()
endforeach()

report_failures("${failures}")
