part "the sysroots of Debian 11's C library"
as_building_shows 'cmake -P cmake/scripts/fetch-sysroots.cmake'
