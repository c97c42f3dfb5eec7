# Install-time steps of the program folder that plain install rules cannot say:
# the settings file and the database are made only when absent, never replaced.
# Expects TALLOWBY_SHIPPED_CONF (the shipped tallowby.conf) and TALLOWBY_MKDB
# (true when the tallowby-mkdb tool is installed).

set(home "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(conf "${home}/tallowby.conf")
set(db "${home}/mdb/hunter.mdb")

file(MAKE_DIRECTORY "${home}/mdb")
file(CHMOD "${home}/mdb" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

if(NOT EXISTS "${conf}")
    if(EXISTS "${db}")
        # A database without settings: the shipped settings are the best guess.
        file(READ "${TALLOWBY_SHIPPED_CONF}" text)
    else()
        # A new installation gets a database password of its own.
        file(READ /dev/urandom secret LIMIT 16 HEX)
        set(text "; Tallowby installation settings.\n[Database]\nPassword=${secret}\n")
    endif()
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
