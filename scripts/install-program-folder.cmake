# Install-time steps of the program folder that plain install rules cannot say:
# the settings file and the database are made only when absent, never replaced;
# the backup folder is made owner-only; the list of the program's own files is
# kept for the uninstaller.
# Expects TALLOWBY_SHIPPED_CONF (the shipped tallowby.conf) and TALLOWBY_MKDB
# (true when the tallowby-mkdb tool is installed).

set(home "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(conf "${home}/tallowby.conf")
set(db "${home}/mdb/hunter.mdb")

file(MAKE_DIRECTORY "${home}/mdb")
file(CHMOD "${home}/mdb" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

if(NOT EXISTS "${conf}")
    # The shipped settings carry the password the shipped database uses; an
    # installation can change it later (rekey the database and edit the file).
    file(READ "${TALLOWBY_SHIPPED_CONF}" text)
    message(STATUS "Installing: ${conf}")
    file(WRITE "${conf}" "${text}")
else()
    message(STATUS "Up-to-date: ${conf} (kept)")
endif()
# The settings hold the database password: owner only.
file(CHMOD "${conf}" PERMISSIONS OWNER_READ OWNER_WRITE)

if(TALLOWBY_MKDB)
    if(EXISTS "${db}")
        message(STATUS "Up-to-date: ${db} (kept)")
    else()
        message(STATUS "Creating: ${db}")
        execute_process(COMMAND "${home}/tallowby-mkdb" "${home}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    if(EXISTS "${db}")
        file(CHMOD "${db}" PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()
endif()

# The user's data: owner only, whoever installs.
file(MAKE_DIRECTORY "${home}/backup")
file(CHMOD "${home}/backup" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
if(EXISTS "${home}/error.log")
    file(CHMOD "${home}/error.log" PERMISSIONS OWNER_READ OWNER_WRITE)
endif()

# Relative paths, so the list stays right when the folder is moved whole.
set(installed "")
foreach(path ${CMAKE_INSTALL_MANIFEST_FILES})
    file(RELATIVE_PATH relative "${home}" "${path}")
    string(APPEND installed "${relative}\n")
endforeach()
file(WRITE "${home}/installed-files.txt" "${installed}")
