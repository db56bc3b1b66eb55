#!/usr/bin/env bash
# setup_test.sh -- scripts/setup and scripts/run on a machine where chosen packages are missing.
# dpkg-query, apt-get, sudo and cmake are stubs on PATH: the stub dpkg-query calls the packages
# in $MISSING not installed, apt-get and cmake only write down how they were called. Nothing is
# installed and nothing is built.
# Usage: setup_test.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d /tmp/island-setup-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A copy of the scripts, so that the stubbed run builds nothing of the real tree.
mkdir -p "$work/tree/scripts" "$work/tree/data" "$work/tree/build" "$work/bin"
cp "$src"/scripts/setup "$src"/scripts/run "$work/tree/scripts/"
printf '#!/bin/sh\necho "$@" >>"%s/program"\n' "$work" >"$work/tree/build/island"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
# Called as: dpkg-query -W -f=FORMAT PACKAGE...; answers in the format setup asks for.
status=0
for package in "${@:3}"; do
  case " $MISSING " in
    *" $package "*) echo "dpkg-query: no packages found matching $package" >&2; status=1 ;;
    *) echo "$package install ok installed" ;;
  esac
done
exit $status
STUB
printf '#!/bin/sh\necho "$@" >>"%s/apt-get"\n' "$work" >"$work/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/bin/sh\necho "$@" >>"%s/cmake"\n' "$work" >"$work/bin/cmake"
chmod +x "$work"/bin/* "$work/tree/build/island"
export PATH="$work/bin:$PATH"

build_group="build-essential cmake pkg-config liballegro4-dev libsdl2-dev libsdl2-mixer-dev libmpg123-dev"
test_group="libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xdotool imagemagick lintian clang python3"
runtime=libclang-rt-dev
version=$(clang -dumpversion 2>/dev/null) && runtime="libclang-rt-${version%%.*}-dev"

dry() { MISSING=$1 "$work/tree/scripts/setup" --dry-run "${@:2}" | tr '\n' ' ' | sed 's/ $//'; }

# Dry runs: the list of what each group would install, in order, each package once.
[ "$(dry "$test_group $runtime" build)" = "" ] || fail "the build group wants test packages: $(dry "$test_group $runtime" build)"
[ "$(dry "$test_group $runtime" test)" = "python3 clang $runtime libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xdotool imagemagick lintian" ] ||
  fail "the test group's dry run is '$(dry "$test_group $runtime" test)'"
[ "$(dry "cmake libgtest-dev" build test)" = "cmake libgtest-dev" ] || fail "both groups: '$(dry "cmake libgtest-dev")'"
[ "$(dry "cmake libgtest-dev")" = "cmake libgtest-dev" ] || fail "no group should mean both"
[ "$(dry "$build_group" test)" = "" ] || fail "the test group repeats build packages: '$(dry "$build_group" test)'"
[ "$(dry "")" = "" ] || fail "nothing missing, yet the dry run lists '$(dry "")'"
[ ! -e "$work/apt-get" ] || fail "a dry run called apt-get: $(cat "$work/apt-get")"
MISSING="" "$work/tree/scripts/setup" bogus 2>"$work/err"
[ $? -eq 2 ] && grep -q "no option or group called 'bogus'" "$work/err" || fail "an unknown group: $(cat "$work/err")"

# The run command on a machine missing the whole test group and one build package.
MISSING="$test_group $runtime liballegro4-dev" "$work/tree/scripts/run" --window 2>"$work/err" ||
  fail "run failed: $(cat "$work/err")"
[ "$(grep install "$work/apt-get")" = "install -y -qq --no-install-recommends liballegro4-dev" ] ||
  fail "run installed '$(grep install "$work/apt-get")', not just liballegro4-dev"
grep -q -- '--target island$' "$work/cmake" || fail "run does not build the program alone: $(cat "$work/cmake")"
grep -q -- '-DBUILD_TESTING=OFF' "$work/cmake" || fail "run configures the tests: $(cat "$work/cmake")"
[ "$(cat "$work/program")" = "--window" ] || fail "the program got '$(cat "$work/program")', not the run's options"
grep -q "trace goes to $work/tree/build/trace.txt" "$work/err" || fail "run does not say where the trace goes: $(cat "$work/err")"

# Nothing missing: nothing installed, nothing said.
rm -f "$work/apt-get"
MISSING="" "$work/tree/scripts/setup" 2>"$work/err" || fail "setup failed with nothing to do"
[ ! -e "$work/apt-get" ] && [ ! -s "$work/err" ] || fail "setup with nothing missing still acted: $(cat "$work/err")"
echo "ok: run installs only the build group; dry runs list each group's missing packages"
