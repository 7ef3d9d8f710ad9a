#!/usr/bin/env bash
# scripts/release's refusals, on a temporary clone of the source tree with
# the working tree's release script: a tree with changes, a CHANGELOG.md
# without the version's entry, no record (or a partial one, or one for
# another commit) of passed tests, a tag on another commit; and a commit
# that may ship. Only `--check` runs, which stops before any build.
#   release_refusals.sh SOURCE-DIR
set -euo pipefail
source_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
git clone -q "$source_dir" "$tmp/tree"
cd "$tmp/tree"
git config user.email release-test@example.invalid
git config user.name "release test"
cp "$source_dir/scripts/release" "$source_dir/scripts/release-README.md" scripts/
echo 3.00 >VERSION
printf '# Changelog\n\n## 3.00 (2027-01-04)\n\nWhat changed.\n' >CHANGELOG.md
git add -A
git commit -q -m "release test: the version 3.00"

failures=0
# expect EXIT REGEX: scripts/release --check exits EXIT and says REGEX.
expect() {
  local want=$1 pattern=$2 got=0 out
  out=$(scripts/release --check 2>&1) || got=$?
  if [ "$got" != "$want" ] || ! grep -Eq -- "$pattern" <<<"$out"; then
    echo "FAILED ($case): expected exit $want and /$pattern/, got exit $got:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  else
    echo "ok ($case): $(head -n1 <<<"$out")"
  fi
}
record() {  # record COMMIT TARGET...: scripts/test's record of passed steps
  mkdir -p build/tested
  local commit=$1 target
  shift
  for target in "$@"; do echo "pass build $target"; echo "pass tests $target"; done >"build/tested/$commit"
}
head=$(git rev-parse HEAD)

case="changes not committed"
echo "a change" >>README.md
record "$head" linux win32 win64 wince
expect 1 "the tree has changes that are not committed"
git checkout -q README.md
rm -rf build/tested

case="no record of tests"
expect 1 "the tests of linux win32 win64 wince have not passed on $head"

case="a partial record"
record "$head" linux win64
expect 1 "the tests of win32 wince have not passed on $head"

case="a failed step is no pass"
record "$head" linux win32 win64
echo "fail tests wince" >>"build/tested/$head"
expect 1 "the tests of wince have not passed"

case="tested, clean, in the changelog"
record "$head" linux win32 win64 wince
expect 0 "release: 3[.]00 from $head may ship"

case="the record of the commit before"
echo "more" >>README.md
git commit -q -am "release test: a later commit"
expect 1 "the tests of linux win32 win64 wince have not passed on $(git rev-parse HEAD)"

case="no changelog entry"
printf '# Changelog\n\n## 2.99 (2026-12-01)\n\nThe version 3.00 comes next.\n' >CHANGELOG.md
git commit -q -am "release test: the entry gone"
record "$(git rev-parse HEAD)" linux win32 win64 wince
expect 1 "CHANGELOG[.]md has no entry for 3[.]00"

case="an entry of another version only"
printf '# Changelog\n\n## 3.001 (2026-12-01)\n' >CHANGELOG.md
git commit -q -am "release test: a look-alike entry"
record "$(git rev-parse HEAD)" linux win32 win64 wince
expect 1 "CHANGELOG[.]md has no entry for 3[.]00"

case="the tag on another commit"
git tag v3.00 "$head"
printf '# Changelog\n\n## 3.00 (2027-01-04)\n' >CHANGELOG.md
git commit -q -am "release test: the entry back"
record "$(git rev-parse HEAD)" linux win32 win64 wince
expect 1 "the tag v3[.]00 names another commit"

[ $failures -eq 0 ] || { echo "$failures refusal case(s) failed" >&2; exit 1; }
echo "all refusal cases held"
