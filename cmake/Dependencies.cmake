# Every dependency is a Debian package; scripts/setup installs them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(tomlplusplus REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
# Pictures of matches and studies (the command line only).
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo fontconfig)
