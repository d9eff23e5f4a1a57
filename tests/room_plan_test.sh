#!/usr/bin/env bash
# The rooms' plan of cmake/Varnel.cmake on two-room projects: the configuration passes when a
# room links exactly what it includes, and stops with the reason otherwise.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME LOW_LIBS LOW_INCLUDE HIGH_LIBS HIGH_INCLUDE EXPECTED ("" = configures)
#       [LOW_FLAGS HIGH_FLAGS] (READER, LINKS_READERS)
case_() {
  local name=$1 low_libs=$2 low_include=$3 high_libs=$4 high_include=$5 expected=$6
  local low_flags=${7:-} high_flags=${8:-}
  local dir=$work/$name
  mkdir -p "$dir/low" "$dir/high"
  cat >"$dir/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(Plan LANGUAGES CXX)
set(VARNEL_BUILD_TESTS OFF)
include($src/cmake/Varnel.cmake)
add_subdirectory(low)
add_subdirectory(high)
CMAKE
  echo "varnel_room(low $low_flags LIBS $low_libs)" >"$dir/low/CMakeLists.txt"
  echo "varnel_room(high $high_flags LIBS $high_libs)" >"$dir/high/CMakeLists.txt"
  echo '#pragma once' >"$dir/low/l.h"
  echo '#pragma once' >"$dir/high/h.h"
  printf '%s\nint low() { return 1; }\n' "$low_include" >"$dir/low/l.cpp"
  printf '%s\nint high() { return 2; }\n' "$high_include" >"$dir/high/h.cpp"
  local log=$dir/configure.log status=0
  cmake -S "$dir" -B "$dir/build" >"$log" 2>&1 || status=$?
  if [ -z "$expected" ]; then
    if [ "$status" -ne 0 ]; then
      echo "FAIL $name: the configuration stopped"; cat "$log"; failures=$((failures + 1))
    fi
  elif [ "$status" -eq 0 ] || ! grep -qF "$expected" "$log"; then
    echo "FAIL $name: expected \"$expected\""; cat "$log"; failures=$((failures + 1))
  fi
}

case_ clean "" '#include "low/l.h"' varnel_low '#include "low/l.h"' ""
case_ include-not-linked "" '#include "high/h.h"' "" "" \
  "low/l.cpp includes room high, which low does not link"
case_ link-not-included "" "" varnel_low "" "high links varnel_low, which none of its files includes"
case_ upward "varnel_high" '#include "high/h.h"' "" "" \
  "low links varnel_high, a room set up after it (an upward include)"
# A reader room is linked only by a room that builds readers (the registry).
case_ reader-linked "" "" varnel_low '#include "low/l.h"' \
  "high links varnel_low, a reader room: only the registry builds readers (LINKS_READERS)" READER
case_ reader-registry "" "" varnel_low '#include "low/l.h"' "" READER LINKS_READERS

[ "$failures" -eq 0 ] && echo "room plan: every case as expected"
exit "$failures"
