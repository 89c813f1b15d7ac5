# Fails when ui/package.json's "version" differs from the VERSION file.
# cmake -DVERSION_FILE=<VERSION> -DPACKAGE_JSON=<ui/package.json> -P version_check.cmake
file(STRINGS ${VERSION_FILE} version LIMIT_COUNT 1)
file(READ ${PACKAGE_JSON} package)
string(JSON ui_version GET "${package}" version)
if(NOT ui_version STREQUAL version)
  message(FATAL_ERROR "ui/package.json has version ${ui_version}, the VERSION file ${version}: "
                      "set the package's \"version\" to ${version}")
endif()
message(STATUS "version ${version} everywhere")
