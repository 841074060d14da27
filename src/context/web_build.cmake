# Script mode: installs web/'s packages when they are missing or older than the lock file, then
# builds the web interface into web/dist. Arguments: NPM, WEB_ROOT.

set(installed ${WEB_ROOT}/node_modules/.package-lock.json)
if(NOT EXISTS ${installed} OR ${WEB_ROOT}/package-lock.json IS_NEWER_THAN ${installed})
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY ${WEB_ROOT} COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${NPM} run build WORKING_DIRECTORY ${WEB_ROOT} COMMAND_ERROR_IS_FATAL ANY)
