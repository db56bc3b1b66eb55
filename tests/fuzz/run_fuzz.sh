#!/bin/sh
# run_fuzz.sh FUZZER CORPUS [LIBFUZZER OPTIONS...] -- runs FUZZER on a scratch copy
# of CORPUS, since libFuzzer writes the inputs it finds into its first corpus folder.
set -eu
fuzzer=$1
corpus=$2
shift 2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/terrain-corpus-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$corpus"/* "$scratch"/
"$fuzzer" "$@" "$scratch"
