# Runs the Linux runner and the Windows runner (under wine) with the same options on copies of the
# same inputs, each in a folder of its own, and requires the same exit status, the same standard
# output and standard error (the folders' paths aside) and the same bytes in every file written.
#   cmake -DLINUX_CLI=... -DWINDOWS_CLI=... -DEMULATOR=... -DFIXTURE_WRITER=... -DDATA=...
#         -DPYMOVIE_DATA=... -DWORK=... -P compare_with_linux.cmake
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/inputs)
execute_process(COMMAND ${EMULATOR} ${FIXTURE_WRITER} ${WORK}/inputs RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the fixtures could not be written: ${status}")
endif()
file(GLOB real_export ${DATA}/*.csv)
file(COPY_FILE ${real_export} ${WORK}/inputs/real.csv)
file(COPY ${PYMOVIE_DATA}/three-apertures.csv DESTINATION ${WORK}/inputs)

# Each case: a name, the input, the runner's arguments before it.
set(cases
  "cos|real.csv|occulted-signal --mag-drop 0.8"
  "cos-json|real.csv|occulted-signal --mag-drop 1.5 --json"
  "cts|real.csv|timestamps --exposure 40"
  "cts-json|real.csv|timestamps --exposure 40 --json"
  "det|real.csv|detectability --mag-drop 0.8 --duration 0.5 --trials 4000"
  "det-json|real.csv|detectability --mag-drop 0.8 --duration 0.5 --trials 4000 --json"
  "aqd1|led1.csv|acquisition-delay --leds 1"
  "aqd3|led3.csv|acquisition-delay --leds 3"
  "aqd3-json|led3.csv|acquisition-delay --leds 3 --json"
  "info|real.csv|info"
  "pymovie-cos|three-apertures.csv|occulted-signal --mag-drop 0.8"
  "pymovie-det|three-apertures.csv|detectability --mag-drop 0.8 --duration 0.3 --trials 4000"
  "refused|led1.csv|occulted-signal --mag-drop abc"
  "summary|real.csv|timestamps --exposure 40 --summary summary.csv"
  "missing|nothere.csv|timestamps --exposure 40"
  "folder|.|timestamps --exposure 40")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 input)
  list(GET parts 2 arguments)
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  foreach(side linux windows)
    set(folder ${WORK}/${side}/${name})
    file(MAKE_DIRECTORY ${folder})
    if(NOT IS_DIRECTORY ${WORK}/inputs/${input} AND EXISTS ${WORK}/inputs/${input})
      file(COPY ${WORK}/inputs/${input} DESTINATION ${folder})
    endif()
    if(side STREQUAL "linux")
      set(command ${LINUX_CLI})
      set(shown "${folder}/")
    else()
      set(command ${EMULATOR} ${WINDOWS_CLI})
      # wine shows the Unix root as drive Z:, and Windows paths with backslashes (doubled in JSON).
      string(REPLACE "/" "\\" shown "Z:${folder}/")
      string(REPLACE "\\" "\\\\" shown_in_json "${shown}")
    endif()
    execute_process(COMMAND ${command} ${arguments} --thousands-separator " " ${input}
      WORKING_DIRECTORY ${folder}
      RESULT_VARIABLE ${side}_status OUTPUT_VARIABLE ${side}_out ERROR_VARIABLE ${side}_err)
    foreach(stream out err)
      if(side STREQUAL "windows")
        string(REPLACE "${shown_in_json}" "<FOLDER>/" ${side}_${stream} "${${side}_${stream}}")
      endif()
      string(REPLACE "${shown}" "<FOLDER>/" ${side}_${stream} "${${side}_${stream}}")
      # The folder itself, named without its final separator on Windows.
      string(REGEX REPLACE "[/\\]$" "" bare "${shown}")
      string(REPLACE "${bare}" "<FOLDER>/" ${side}_${stream} "${${side}_${stream}}")
    endforeach()
    set(${side}_shown "${shown}")
    file(GLOB ${side}_files RELATIVE ${folder} ${folder}/*)
  endforeach()
  foreach(part status out err files)
    if(NOT "${linux_${part}}" STREQUAL "${windows_${part}}")
      string(APPEND failures
        "${name}: ${part} differs\n--- Linux:\n${linux_${part}}\n--- Windows:\n${windows_${part}}\n")
    endif()
  endforeach()
  # Every file written, byte for byte, the folders' paths aside (a results file or summary may name
  # its input).
  foreach(written IN LISTS linux_files)
    if(NOT EXISTS ${WORK}/windows/${name}/${written})
      string(APPEND failures "${name}: ${written} not written\n")
      continue()
    endif()
    foreach(side linux windows)
      file(READ ${WORK}/${side}/${name}/${written} ${side}_content)
      string(REPLACE "${${side}_shown}" "<FOLDER>/" ${side}_content "${${side}_content}")
    endforeach()
    if(NOT linux_content STREQUAL windows_content)
      string(APPEND failures "${name}: ${written} differs\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH cases count)
message(STATUS "${count} runs alike")
