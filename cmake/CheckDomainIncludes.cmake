# Run with cmake -P before the domain library compiles: the domain is rules over records and never reaches the
# database, so any of its files that includes a storage header ("data/…", sqlite3.h, Qt's SQL module) stops
# the build, naming the file and the line.
#   -DDOMAIN_DIR=<src/domain>  -DSTAMP=<file written when the check passes>
if(NOT DOMAIN_DIR OR NOT STAMP)
    message(FATAL_ERROR "CheckDomainIncludes.cmake needs -DDOMAIN_DIR=… and -DSTAMP=…")
endif()

file(GLOB_RECURSE files "${DOMAIN_DIR}/*.h" "${DOMAIN_DIR}/*.cpp")
set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](data/|sqlite3\\.h|QSql|QtSql/)")
set(offences "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        file(RELATIVE_PATH shown "${DOMAIN_DIR}/.." "${file}")
        string(APPEND offences "\n  ${shown}: ${line}")
    endforeach()
endforeach()

if(offences)
    message(FATAL_ERROR "The domain must not include database headers; the repository reads and writes for it:"
                        "${offences}")
endif()
file(TOUCH "${STAMP}")
