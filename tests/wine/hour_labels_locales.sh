#!/usr/bin/env bash
# The hour labels' cases of the Wine suite (tests/wine/hour_labels_wine_test.cpp)
# once in each of en-US, de-DE, ko-KR and ja-JP: Wine takes a program's user
# and system locale from LC_ALL as it starts, so each locale is a run of its
# own, one after the other (the settings of the locale a program starts in
# are the session's while it runs).
# Usage: hour_labels_locales.sh [--win32] PROGRAM; inside a scripts/with-wine
# session of that kind, or it opens one around itself.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
option=() arch=win64 loader=/usr/lib/wine/wine64
if [ "${1:-}" = "--win32" ]; then option=(--win32) arch=win32 loader=/usr/lib/wine/wine; shift; fi
program=$1
case "${SFX_WINE_SESSION:-}" in
  "$arch "*) ;;
  *) exec "$root/scripts/with-wine" "${option[@]}" "$0" "${option[@]}" "$@" ;;
esac
status=0
for locale in en-US de-DE ko-KR ja-JP; do
  log=$(env LANG="$locale" LC_ALL="$locale" SFX_HOUR_LABELS_LOCALE="$locale" "$loader" "$program" \
          --gtest_filter='HourLabelsWine.*' 2>&1)
  code=$?
  # A locale whose cases were all skipped has tested nothing.
  if [ $code -ne 0 ] || ! grep -q '^\[  PASSED  \] [1-9]' <<<"$log" || grep -q '^\[  SKIPPED \] [0-9]* test.*EveryValue' <<<"$log"; then
    echo "$locale: FAILED"
    echo "$log"
    status=1
  else
    echo "$locale: passed"
  fi
done
exit $status
