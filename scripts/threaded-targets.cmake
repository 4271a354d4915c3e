# SPDX-License-Identifier: MIT
# cmake -DTESTS=tests.json -P threaded-targets.cmake: prints, one a line, the targets whose programs
# the tests in TESTS require (the output of `ctest --show-only=json-v1`; each threaded test names its
# program in REQUIRED_FILES, since a test's command is left out while its program is not built), each
# once.
file(READ "${TESTS}" json)
string(JSON count LENGTH "${json}" tests)
set(targets)
if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON properties LENGTH "${json}" tests ${i} properties)
        math(EXPR lastProperty "${properties} - 1")
        foreach(p RANGE ${lastProperty})
            string(JSON property GET "${json}" tests ${i} properties ${p} name)
            if(property STREQUAL "REQUIRED_FILES")
                string(JSON program GET "${json}" tests ${i} properties ${p} value 0)
                get_filename_component(target "${program}" NAME)
                list(APPEND targets ${target})
            endif()
        endforeach()
    endforeach()
endif()
list(REMOVE_DUPLICATES targets)
foreach(target IN LISTS targets)
    message(NOTICE "${target}")
endforeach()
