# The files an installation holds, relative to its prefix, sorted: the programs, the help guides,
# the desktop's entry, AppStream file and icons, the licence and the man pages. Nothing else may
# be installed: no test program, benchmark, library or header.
#
# Reads APP_ID, and PROGRAMS and MAN_PAGES (comma-separated; the man pages of section 1).

function(expected_installed_files out)
  string(REPLACE "," ";" programs "${PROGRAMS}")
  string(REPLACE "," ";" man_pages "${MAN_PAGES}")
  set(files
    share/applications/${APP_ID}.desktop
    share/doc/nocturo/copyright
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/metainfo/${APP_ID}.metainfo.xml
    share/nocturo/help/AcquisitionDelay_Help_en.pdf
    share/nocturo/help/CheckOccultationSignal_Help_en.pdf
    share/nocturo/help/CheckTimeStamps_Help_en.pdf
    share/nocturo/help/Detectability_Help_en.pdf)
  foreach(size 48 128 256)
    list(APPEND files share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  endforeach()
  foreach(program IN LISTS programs)
    list(APPEND files bin/${program})
  endforeach()
  foreach(page IN LISTS man_pages)
    list(APPEND files share/man/man1/${page})
  endforeach()
  list(SORT files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Compares the files found (relative to the prefix, man pages gzipped or not) with the expected
# ones; appends a line per difference to the list named by failures_var.
function(compare_installed_files found failures_var)
  expected_installed_files(expected)
  list(TRANSFORM found REPLACE "^(share/man/.*)\\.gz$" "\\1")
  list(SORT found)
  set(failures ${${failures_var}})
  foreach(file IN LISTS expected)
    if(NOT file IN_LIST found)
      list(APPEND failures "missing: ${file}")
    endif()
  endforeach()
  foreach(file IN LISTS found)
    if(NOT file IN_LIST expected)
      list(APPEND failures "not part of the product, yet installed: ${file}")
    endif()
  endforeach()
  set(${failures_var} "${failures}" PARENT_SCOPE)
endfunction()

function(report_failures failures)
  if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}:\n  ${text}")
  endif()
endfunction()
