#!/bin/bash
# Runs one test program as given ("env NAME=value ... program args").
#
# The leak checker stops every thread of the process at its exit with a
# helper thread of its own; in some memory layouts that helper crashes while
# it scans ("Tracer caught signal 11" and "LeakSanitizer has encountered a
# fatal error"), after the program's tests have all run and passed. That is a
# fault of the checker, not a result of the program: the program runs once
# more, with the same leak check, and its second run's result stands. Any
# other failure, a leak report included, is the program's result as it is.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
# The program's standard error goes to ours as it comes and into the file.
{ "$@" 2>&1 1>&3 3>&- | tee "$err" >&2 3>&-; } 3>&1
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q "Tracer caught signal" "$err" &&
   grep -q "LeakSanitizer has encountered a fatal error" "$err"; then
  echo "run-test-program: the leak checker crashed at exit; running the program again" >&2
  "$@"
  status=$?
fi
exit "$status"
