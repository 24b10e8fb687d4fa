# Installs the build into a temporary DESTDIR under the prefix /usr and uses it from there, as a
# user would: the files and nothing more, the desktop's files valid, the icons of their sizes,
# nocturo-cli running a check on a real Tangra export exactly as the build's own does, and the
# window (offscreen, with window_probe loaded) finding its guides in the installed prefix.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DAPP_ID=... -DVERSION=... -DPROGRAMS=a,b -DMAN_PAGES=...
#         -DREAL_EXPORT=... -DWINDOW_PROBE=... -DDESKTOP_FILE_VALIDATE=... -DAPPSTREAMCLI=...
#         -P check_installed_tree.cmake

cmake_minimum_required(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake)

# The first line where two texts part, for a short failure message.
function(first_difference left right out)
  string(REPLACE ";" "\\;" left "${left}")
  string(REPLACE ";" "\\;" right "${right}")
  string(REPLACE "\n" ";" left_lines "${left}")
  string(REPLACE "\n" ";" right_lines "${right}")
  list(LENGTH left_lines left_count)
  list(LENGTH right_lines right_count)
  foreach(index RANGE ${left_count})
    set(left_line "(end)")
    set(right_line "(end)")
    if(index LESS left_count)
      list(GET left_lines ${index} left_line)
    endif()
    if(index LESS right_count)
      list(GET right_lines ${index} right_line)
    endif()
    if(NOT left_line STREQUAL right_line)
      math(EXPR number "${index} + 1")
      set(${out} "line ${number}: \"${left_line}\" against \"${right_line}\"" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "texts of ${left_count} and ${right_count} lines" PARENT_SCOPE)
endfunction()

set(stage ${WORK_DIR}/stage)
set(prefix ${stage}/usr)
file(REMOVE_RECURSE ${stage})
set(ENV{DESTDIR} ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
unset(ENV{DESTDIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

set(failures "")
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
compare_installed_files("${found}" failures)
file(GLOB_RECURSE outside LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(FILTER outside EXCLUDE REGEX "^usr/")
if(outside)
  list(APPEND failures "installed outside the prefix: ${outside}")
endif()

# The desktop's own validators, then what they do not look at.
set(desktop_file ${prefix}/share/applications/${APP_ID}.desktop)
set(metainfo ${prefix}/share/metainfo/${APP_ID}.metainfo.xml)
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop_file}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  list(APPEND failures "desktop-file-validate: ${output}")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${metainfo}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  list(APPEND failures "appstreamcli validate: ${output}")
endif()
if(EXISTS ${desktop_file})
  file(READ ${desktop_file} entry)
  foreach(line "Exec=nocturo" "Icon=${APP_ID}" "Categories=Science;Astronomy;Education;")
    string(FIND "${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
      list(APPEND failures "the desktop entry lacks the line ${line}")
    endif()
  endforeach()
endif()
if(EXISTS ${metainfo})
  file(READ ${metainfo} appstream)
  foreach(element "<release version=\"${VERSION}\"" "<project_license>MIT</project_license>"
      "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
    string(FIND "${appstream}" "${element}" at)
    if(at EQUAL -1)
      list(APPEND failures "the AppStream file lacks ${element}")
    endif()
  endforeach()
endif()

# A PNG's width and height are the two big-endian words after its signature and IHDR header.
foreach(size 48 128 256)
  set(png ${prefix}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  if(EXISTS ${png})
    file(READ ${png} header HEX OFFSET 16 LIMIT 8)
    string(SUBSTRING "${header}" 0 8 width_hex)
    string(SUBSTRING "${header}" 8 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    if(NOT width EQUAL size OR NOT height EQUAL size)
      list(APPEND failures "the ${size} px icon is ${width} x ${height}")
    endif()
  endif()
endforeach()

# The installed runner against the build's own, on copies of a real export in two folders.
execute_process(COMMAND ${prefix}/bin/nocturo-cli --version
  RESULT_VARIABLE status OUTPUT_VARIABLE version_output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT version_output STREQUAL "${VERSION}\n")
  list(APPEND failures "installed nocturo-cli --version: status ${status}, \"${version_output}\" ${errors}")
endif()
foreach(side installed built)
  set(folder ${WORK_DIR}/runs/${side})
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${REAL_EXPORT} ${folder}/real.csv)
  if(side STREQUAL "installed")
    set(runner ${prefix}/bin/nocturo-cli)
  else()
    set(runner ${BUILD_DIR}/bin/nocturo-cli)
  endif()
  execute_process(COMMAND ${runner} timestamps --exposure 60 real.csv
    WORKING_DIRECTORY ${folder} TIMEOUT 60
    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
  # The report names the results file by its full path.
  string(REPLACE "${folder}/" "" report "${report}")
  file(GLOB results RELATIVE ${folder} ${folder}/real_CTS${VERSION}_*.csv)
  set(contents "")
  foreach(name IN LISTS results)
    file(READ ${folder}/${name} text)
    string(APPEND contents "${name}\n${text}")
  endforeach()
  set(${side}_outcome "${status}|${report}|${contents}")
  if(NOT status EQUAL 0 OR NOT results)
    list(APPEND failures "${side} nocturo-cli on the real export: status ${status}, results \"${results}\", ${errors}")
  endif()
endforeach()
if(NOT installed_outcome STREQUAL built_outcome)
  first_difference("${installed_outcome}" "${built_outcome}" difference)
  list(APPEND failures "the installed nocturo-cli reports otherwise than the build's: ${difference}")
endif()

# The installed window, started in an empty folder so that only the prefix can give its guides.
set(empty ${WORK_DIR}/runs/empty)
file(REMOVE_RECURSE ${empty})
file(MAKE_DIRECTORY ${empty})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LD_PRELOAD=${WINDOW_PROBE}
          ${prefix}/bin/nocturo
  WORKING_DIRECTORY ${empty} TIMEOUT 60
  RESULT_VARIABLE status OUTPUT_VARIABLE probe ERROR_VARIABLE errors)
set(expected_probe "")
foreach(guide CheckOccultationSignal_Help_en CheckTimeStamps_Help_en AcquisitionDelay_Help_en)
  string(APPEND expected_probe "guide ${prefix}/share/nocturo/help/${guide}.pdf\n")
endforeach()
string(APPEND expected_probe "version ${VERSION}\nicon drawn\ndesktop ${APP_ID}\n")
if(NOT status EQUAL 0 OR NOT probe STREQUAL expected_probe)
  list(APPEND failures "the installed window (status ${status}) told:\n${probe}${errors}--- expected ---\n${expected_probe}")
endif()

report_failures("${failures}")
