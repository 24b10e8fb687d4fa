# The Debian package, made from the install rules by `cpack -G DEB` in a build folder. Its
# dependencies are read from the installed programs by dpkg-shlibdeps.

set(CPACK_PACKAGE_NAME nocturo)
set(CPACK_PACKAGE_VENDOR "The Nocturo developers")
set(CPACK_PACKAGE_CONTACT "The Nocturo developers <developers@nocturo.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checks the video recordings of occultation observers")
# The package's long description, in lines short enough for package managers to show as they are.
set(CPACK_PACKAGE_DESCRIPTION [[
Nocturo reads the CSV light curves that Tangra exports and runs one of
three checks: would the predicted magnitude drop of the target star stand
out of its noise, are the frame timestamps regular, and by how many
milliseconds do they lag true time (measured from LEDs lit by a GPS
pulse-per-second). Each check shows a fixed-pitch report and writes a CSV
results file beside the input.
.
The package holds the window (nocturo), the command-line runner
(nocturo-cli) and the help guides.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY nocturo)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's icon is an SVG, drawn by the plug-ins of libqt6svg6, which dpkg-shlibdeps names
# already for the chart program. Guides and results files open through the desktop's document
# handler; the window's fonts stand in for those of its design.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation2")

include(CPack)
