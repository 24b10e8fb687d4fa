# Checks the help guides that the build wrote beside the programs: each is a valid PDF of a few
# pages, titled by its first heading, carries every heading of its source, and embeds its fonts,
# a fixed-pitch one among them for the report examples.
#
#   cmake -DPROGRAM_DIR=... -DHELP_SOURCE_DIR=... -DPDFINFO=... -DPDFTOTEXT=... -DPDFFONTS=...
#         -P check_help_pdfs.cmake

set(guides CheckOccultationSignal_Help_en CheckTimeStamps_Help_en AcquisitionDelay_Help_en
  Detectability_Help_en)
set(failures "")

# The headings of a Markdown source (lines starting with '#', outside fenced blocks), without
# their marks and inline markup.
function(source_headings source out)
  file(STRINGS ${source} lines ENCODING UTF-8)
  set(headings "")
  set(fenced FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^```")
      if(fenced)
        set(fenced FALSE)
      else()
        set(fenced TRUE)
      endif()
    elseif(NOT fenced AND line MATCHES "^#+ +(.*)$")
      string(REGEX REPLACE "[`*]" "" heading "${CMAKE_MATCH_1}")
      list(APPEND headings "${heading}")
    endif()
  endforeach()
  set(${out} "${headings}" PARENT_SCOPE)
endfunction()

foreach(guide IN LISTS guides)
  set(pdf ${PROGRAM_DIR}/${guide}.pdf)
  if(NOT EXISTS ${pdf})
    list(APPEND failures "${guide}.pdf was not written into ${PROGRAM_DIR}")
    continue()
  endif()

  execute_process(COMMAND ${PDFINFO} ${pdf}
    RESULT_VARIABLE status OUTPUT_VARIABLE info ERROR_VARIABLE info_errors)
  if(NOT status EQUAL 0)
    list(APPEND failures "${guide}.pdf: pdfinfo refuses it: ${info_errors}")
    continue()
  endif()
  string(REGEX MATCH "Pages: +([0-9]+)" ignored "${info}")
  set(pages ${CMAKE_MATCH_1})
  if(NOT pages OR pages LESS 2 OR pages GREATER 12)
    list(APPEND failures "${guide}.pdf: ${pages} pages, expected a few (2 to 12)")
  endif()
  string(REGEX MATCH "Title: +([^\n]*)" ignored "${info}")
  set(title "${CMAKE_MATCH_1}")

  source_headings(${HELP_SOURCE_DIR}/${guide}.md headings)
  list(GET headings 0 first_heading)
  if(NOT title STREQUAL first_heading)
    list(APPEND failures "${guide}.pdf: title \"${title}\", expected \"${first_heading}\"")
  endif()

  execute_process(COMMAND ${PDFTOTEXT} -enc UTF-8 ${pdf} -
    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text_errors)
  if(NOT status EQUAL 0)
    list(APPEND failures "${guide}.pdf: pdftotext fails: ${text_errors}")
    continue()
  endif()
  # A heading may be wrapped onto two lines by the extraction.
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  foreach(heading IN LISTS headings)
    string(FIND "${text}" "${heading}" at)
    if(at EQUAL -1)
      list(APPEND failures "${guide}.pdf lacks the heading \"${heading}\"")
    endif()
  endforeach()

  execute_process(COMMAND ${PDFFONTS} ${pdf} OUTPUT_VARIABLE fonts RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT fonts MATCHES "Mono")
    list(APPEND failures "${guide}.pdf has no fixed-pitch font for its report examples")
  endif()
  # pdffonts columns: name, type, encoding, emb, sub, uni, object, generation.
  string(REGEX MATCHALL "[^\n]+ (yes|no) +(yes|no) +(yes|no) +[0-9]+ +[0-9]+" font_lines "${fonts}")
  foreach(font_line IN LISTS font_lines)
    if(font_line MATCHES " no +(yes|no) +(yes|no) +[0-9]+ +[0-9]+$")
      list(APPEND failures "${guide}.pdf does not embed the font of: ${font_line}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " message)
  message(FATAL_ERROR "Help guides:\n  ${message}")
endif()
message(STATUS "Help guides: ${guides} checked")
