#!/usr/bin/env bash
# The round trip of the time texts in every locale Wine knows. Wine takes a
# program's user and system locale from LC_ALL as the program starts, so the
# test program runs once per locale: first it names the locales, then a
# child for each writes what its locale gives, then the test reads every
# report (tests/timetext/every_locale_wine_test.cpp).
# Usage: every_locale.sh [--win32] PROGRAM; inside a scripts/with-wine session
# of that kind, or it opens one around itself.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
option=() arch=win64 loader=/usr/lib/wine/wine64
if [ "${1:-}" = "--win32" ]; then option=(--win32) arch=win32 loader=/usr/lib/wine/wine; shift; fi
program=$1
case "${SFX_WINE_SESSION:-}" in
  "$arch "*) ;;
  *) exec "$root/scripts/with-wine" "${option[@]}" "$0" "${option[@]}" "$@" ;;
esac
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
windows=$(printf 'Z:%s' "$dir" | tr / '\\')
run() {  # LOCALE ARGS...: the program in that locale
  local locale=$1; shift
  env LANG="$locale" LC_ALL="$locale" "$loader" "$program" "$@"
}
SFX_LOCALE_LIST="$windows\\names" run en-US --gtest_filter=LocaleList.* >"$dir/list.log" 2>&1 ||
  { cat "$dir/list.log"; exit 1; }
tr -d '\r' <"$dir/names" >"$dir/names.unix"
export loader program windows
export -f run
# One child at a time: Wine keeps the user's settings of the locale a program
# starts in where every program of the prefix reads them.
xargs -I{} bash -c 'SFX_LOCALE_REPORT="$windows\\{}.txt" run {} --gtest_filter=LocaleChild.* >/dev/null 2>&1' \
  <"$dir/names.unix"
SFX_LOCALE_LIST="$windows\\names" SFX_LOCALE_REPORTS="$windows" run en-US --gtest_filter=EveryLocale.*
