# Finds libsodium through pkg-config and exposes the imported target Sodium::Sodium.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PC_SODIUM QUIET IMPORTED_TARGET libsodium)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Sodium REQUIRED_VARS PC_SODIUM_FOUND VERSION_VAR PC_SODIUM_VERSION)
if(Sodium_FOUND AND NOT TARGET Sodium::Sodium)
    add_library(Sodium::Sodium INTERFACE IMPORTED)
    target_link_libraries(Sodium::Sodium INTERFACE PkgConfig::PC_SODIUM)
endif()
