#!/usr/bin/env bash
# The package test: the Debian package of the tree scripts/test built (so no second build;
# scripts/package makes the stripped release package the same way), unpacked into a scratch
# root and used as a new user would, with a settings store, documents and state folders of its
# own, on the X server it is given (scripts/with-desktop).
#   package_test.sh <build folder>
# Exit status 77 (skipped) when a packaging tool is missing: scripts/install-deps --package.
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb lintian desktop-file-validate update-mime-database gio xwininfo xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "package test skipped: no $tool (scripts/install-deps --package)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Waits up to 60 s for a command to succeed.
wait_for() {
  for _ in $(seq 600); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}
# The pid of the top-level window whose title is exactly $1.
window_pid() {
  local id
  id=$(xwininfo -root -tree | grep -F "\"$1\"" | head -1 | awk '{print $1}')
  [ -n "$id" ] || return 1
  xprop -id "$id" _NET_WM_PID | awk '{print $3}'
}
has_window() { [ -n "$(window_pid "$1")" ]; }

echo "== package"
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/norvaq-suite_*.deb)
root="$work/root"
dpkg-deb -x "$deb" "$root"
lib="$root/usr/lib/norvaq"
[ -x "$lib/KVX844DC" ] && [ -x "$lib/Curvex" ] && [ -f "$lib/libNQLISTVIEW.so" ] ||
  fail "the programs are not in usr/lib/norvaq"
for c in norvaq-launcher norvaq-collector norvaq-settings norvaq-viewer norvaq-update nqreg nqregsvr; do
  [ -x "$root/usr/bin/$c" ] || fail "no start command $c"
done
[ -f "$root/lib/udev/rules.d/70-norvaq-loggers.rules" ] || fail "no udev rule"
! ls "$lib" | grep -E '_bench|_demo|nqsim|nqdemo|Test' || fail "test or demo programs packaged"

echo "== lintian"
lintian --fail-on error "$deb" >"$work/lintian.out" 2>&1 || { cat "$work/lintian.out"; fail "lintian reports errors"; }
grep -v 'root privileges' "$work/lintian.out" || true

echo "== desktop entries"
for f in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$f" || fail "$f"
done

echo "== a fresh user"
mkdir -m 700 "$work/run"
export HOME="$work/home" NQ_REGISTRY="$work/registry.db" XDG_CONFIG_HOME="$work/config"
export XDG_STATE_HOME="$work/state" XDG_DOCUMENTS_DIR="$work/Documents" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME"
nqreg="$root/usr/bin/nqreg"

echo "== the headless download through the packaged libraries"
"$build/bin/nqsim" collector --families >"$work/sim.out" 2>"$work/sim.err" &
pids+=($!)
wait_for grep -qx ready "$work/sim.out" || { cat "$work/sim.err"; fail "simulator"; }
cp "$build/bin/KVX844DC_demo" "$build/bin/nqpackage_graph_probe" "$lib/"
"$lib/KVX844DC_demo" "$work/data" >"$work/demo.out" 2>&1 || { cat "$work/demo.out"; fail "download"; }
lkx=$(ls "$work"/data/*.lkx | head -1)
lkz=$(ls "$work"/data/*.lkz | head -1)
[ -n "$lkx" ] && [ -n "$lkz" ] || fail "the download wrote no lkx or lkz file"

echo "== the collector manager's first start"
"$root/usr/bin/norvaq-collector" >"$work/collector.out" 2>&1 &
manager=$!
pids+=($manager)
wait_for has_window "KVX-844DC Manager" || { cat "$work/collector.out"; fail "no collector manager window"; }
kill "$manager"
wait "$manager" 2>/dev/null || true
query() { "$nqreg" query "$1" /ve | awk -F'REG_SZ    ' 'NF > 1 {print $2}'; }
[ "$(query 'HKCR\NqCurvex.Document\shell\open\command')" = "\"$lib/Curvex\" \"%1\"" ] ||
  fail "the viewer's open command: $(query 'HKCR\NqCurvex.Document\shell\open\command')"
[ "$(query 'HKCR\CLSID\{577181A8-27CA-11D5-A6D2-00010321FCD0}\InprocServer32')" = "$lib/libNQLISTVIEW.so" ] ||
  fail "NQLISTVIEW is not registered in the unpacked tree"
[ "$(query 'HKCR\CLSID\{138273D6-C7EB-11D3-9684-00104B115950}\InprocServer32')" = "$lib/libPLOTCTL3.so" ] ||
  fail "PLOTCTL3 is not registered in the unpacked tree"
for outside in NorvaqCurves.Document LayerPlot.Document; do
  ! "$nqreg" query "HKCR\\$outside" >/dev/null 2>&1 || fail "$outside registered"
done

echo "== the graph command starts the viewer beside the manager"
"$lib/nqpackage_graph_probe" "$lkx" >"$work/graph.out" 2>&1 || { cat "$work/graph.out"; fail "graph command"; }
title="$lkx - カーヴェクス"
wait_for has_window "$title" || { cat "$work/graph.out"; fail "the viewer did not show $lkx"; }
viewer=$(window_pid "$title")
[ "$(readlink "/proc/$viewer/exe")" = "$lib/Curvex" ] || fail "another viewer started: $(readlink "/proc/$viewer/exe")"
kill "$viewer"
! grep -q "no channel list" "$XDG_STATE_HOME/norvaq/Curvex.log" 2>/dev/null ||
  fail "the viewer found no channel list: $(cat "$XDG_STATE_HOME/norvaq/Curvex.log")"

echo "== the document types"
update-mime-database "$root/usr/share/mime"
cp "$lkx" "$work/sample.thp"
for ext in kv3 lk3 lk8; do printf 'binary\0data' >"$work/sample.$ext"; done
type_of() { XDG_DATA_DIRS="$root/usr/share:/usr/share" gio info -a standard::content-type "$1" |
  awk '/standard::content-type/ {print $2}'; }
for pair in "$lkz:lkz" "$lkx:lkx" "$work/sample.thp:thp" "$work/sample.kv3:kv3" \
            "$work/sample.lk3:lk3" "$work/sample.lk8:lk8"; do
  file=${pair%:*} want=application/x-norvaq-${pair##*:}
  got=$(type_of "$file")
  [ "$got" = "$want" ] || fail "$file is $got, not $want"
done

echo "== a store without the channel list's control: the viewer says why, on standard error and in its log"
rm "$lib/libNQLISTVIEW.so"
export NQ_REGISTRY="$work/registry2.db" XDG_STATE_HOME="$work/state2"
"$root/usr/bin/norvaq-viewer" "$lkx" >"$work/viewer.out" 2>&1 &
pids+=($!)
wait_for grep -q "no channel list" "$XDG_STATE_HOME/norvaq/Curvex.log" ||
  { cat "$work/viewer.out"; fail "no 'no channel list' line in the viewer's log"; }
grep -q "no channel list" "$work/viewer.out" || fail "no 'no channel list' line on standard error"
echo "package test passed: $(basename "$deb")"
