# emcc runs on node and parses the page's script with acorn (Debian's
# node-acorn). A node that does not find it would stop the page's build
# deep inside emcc with "Cannot find module 'acorn'"; this stops it before,
# with one line that names the fix. Included by the page's builds.
find_program(D88CUT_NODE NAMES node nodejs)
if(D88CUT_NODE)
  execute_process(COMMAND "${D88CUT_NODE}" -e "require('acorn')"
    RESULT_VARIABLE d88cut_acorn_status OUTPUT_QUIET ERROR_QUIET)
  if(NOT d88cut_acorn_status EQUAL 0)
    message(FATAL_ERROR "the browser page needs node's acorn, which ${D88CUT_NODE} does not find: "
      "apt-get install node-acorn, or set NODE_PATH to the folder that holds it (NODE_PATH=/usr/share/nodejs)")
  endif()
endif()
