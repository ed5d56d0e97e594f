#!/usr/bin/env bash
# The Debian package on a fresh minimal Debian 12: debootstrap --variant=minbase makes a
# root from the mirror this machine's apt uses, `apt-get install ./quillmoor_*.deb` installs
# the package with the dependencies it declares (no recommended packages), the reader is
# started from its desktop entry under Xvfb, a page is turned and the window closed
# (tests/release/deb_reader.py), and the package is then purged, leaving none of its files.
#
# usage: tests/release/deb_install_test.sh DEB BOOK_SOURCE ARTEFACT_DIR
#
# It needs root (debootstrap, chroot, mounts in a mount namespace of its own, which go
# with it) and the network to the mirror; without them it says why in one line and exits
# with 77 (skipped). QM_DEB_ROOT_CACHE names a folder that keeps the fresh root between
# runs (scripts/test.sh empties it at the start of each run, so a run always starts from a
# root made in that run). The last line is "passed", "SKIP: ..." or "FAILED: ...".
set -uo pipefail

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAILED: $*"
  exit 1
}

if [ $# -ne 3 ]; then
  echo "usage: $0 DEB BOOK_SOURCE ARTEFACT_DIR" >&2
  exit 2
fi
deb=$(readlink -f "$1")
book=$(readlink -f "$2")
artefacts=$(readlink -m "$3")
here=$(dirname "$(readlink -f "$0")")
[ -f "$deb" ] || fail "no package at $1"

[ "$(id -u)" -eq 0 ] || skip "making a Debian root needs root"
for tool in debootstrap chroot unshare Xvfb openbox xdotool python3; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup.sh installs it)"
done

# Everything mounted from here on lives in this process's own mount namespace, and goes
# with it however the test ends.
if [ -z "${QM_DEB_TEST_NAMESPACE:-}" ]; then
  unshare --mount --propagation private true 2>/dev/null ||
    skip "this machine cannot make a mount namespace for the root"
  QM_DEB_TEST_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

# The mirror of Debian 12 that apt uses here (one-line or deb822 sources).
mirror=$(python3 - <<'EOF'
import glob, re
found = []
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        for line in open(path):
            m = re.match(r"\s*deb\s+(?:\[[^]]*\]\s+)?(\S+)\s+bookworm\s", line)
            if m:
                found.append(m.group(1))
    except OSError:
        pass
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in open(path).read().split("\n\n"):
        fields = dict(re.findall(r"^(\w[\w-]*):\s*(.*)$", stanza, re.M))
        if ("deb" in fields.get("Types", "").split() and
                "bookworm" in fields.get("Suites", "").split() and
                fields.get("Enabled", "yes") != "no"):
            found.extend(fields.get("URIs", "").split())
print(found[0] if found else "")
EOF
)
[ -n "$mirror" ] || skip "apt on this machine names no Debian 12 (bookworm) mirror"

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-deb-test.XXXXXX")
root=$work/root
cleanup() {
  # The mounts go with the namespace; the root's processes (none should be left) go first.
  for proc in /proc/[0-9]*; do
    if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then
      kill -9 "${proc#/proc/}" 2>/dev/null
    fi
  done
  umount -R "$root/proc" "$root/dev" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$artefacts"
log=$artefacts/deb-test.log
: >"$log"
started=$(date +%s)

# 1. The root: made by debootstrap, or this run's copy of it.
cache=${QM_DEB_ROOT_CACHE:-}
if [ -n "$cache" ] && [ -f "$cache/root.tar" ]; then
  mkdir -p "$root"
  tar -C "$root" -xpf "$cache/root.tar" || fail "the cached root could not be unpacked"
  echo "deb test: the root of this run, from $cache"
else
  if ! timeout 600 debootstrap --variant=minbase bookworm "$root" "$mirror" >>"$log" 2>&1; then
    skip "debootstrap could not make a Debian 12 root from $mirror ($(tail -n 1 "$log"))"
  fi
  if [ -n "$cache" ]; then
    mkdir -p "$cache"
    tar -C "$root" -cpf "$cache/root.tar.new" . && mv "$cache/root.tar.new" "$cache/root.tar"
  fi
  echo "deb test: debootstrap made the root in $(($(date +%s) - started)) s"
fi

mount -t proc proc "$root/proc" || fail "cannot mount /proc in the root"
mount --rbind /dev "$root/dev" || fail "cannot mount /dev in the root"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    LC_ALL=C.UTF-8 "$@"
}

# 2. The package, with the dependencies it declares.
cp "$deb" "$root/tmp/"
name=$(basename "$deb")
step=$(date +%s)
in_root apt-get update -q >>"$log" 2>&1 || fail "apt-get update in the root failed (see $log)"
if ! in_root sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$name" \
  >>"$log" 2>&1; then
  fail "apt-get install ./$name failed in the root (see $log)"
fi
echo "deb test: apt-get installed $name and its dependencies in $(($(date +%s) - step)) s"
for f in /usr/bin/quillmoor /usr/lib/quillmoor/quillmoor /usr/bin/bookc \
  /usr/bin/quillmoor-preview /usr/share/applications/org.example.Quillmoor.desktop; do
  [ -e "$root$f" ] || fail "the package did not install $f"
done
# The installed tools run: every library they need came with the package's dependencies.
version=$(in_root dpkg-query -W -f '${Version}' quillmoor)
cp "$book" "$root/tmp/book.book"
in_root bookc check /tmp/book.book >>"$log" 2>&1 ||
  fail "the installed bookc does not check the book (see $log)"
missing=$(in_root sh -c 'ldd /usr/lib/quillmoor/quillmoor /usr/bin/bookc /usr/bin/quillmoor-preview' |
  grep "not found")
[ -z "$missing" ] || fail "libraries the package's dependencies did not bring: $missing"

# 3. The reader, from its desktop entry, as a user of the root.
in_root useradd --create-home --shell /bin/sh reader >>"$log" 2>&1 || fail "useradd failed"
if ! python3 "$here/deb_reader.py" "$root" reader "$book" "$artefacts/deb-reader" 2>&1 |
  tee -a "$log" | sed 's/^/deb test: /'; then
  fail "the installed reader (see $log and the screenshots in $artefacts/deb-reader)"
fi

# 4. Purged: none of its files is left, and the user's saved state is untouched.
files=$(in_root dpkg-query -L quillmoor | grep -v '^/\.$')
in_root apt-get purge -y -q quillmoor >>"$log" 2>&1 || fail "apt-get purge quillmoor failed"
in_root dpkg-query -W -f '${Status}\n' quillmoor 2>/dev/null | grep -q "installed" &&
  fail "dpkg still has quillmoor after the purge"
left=()
while read -r f; do
  if [ -f "$root$f" ] || [ -L "$root$f" ]; then
    left+=("$f")
  fi
done <<<"$files"
[ ${#left[@]} -eq 0 ] || fail "the purge left ${left[*]}"
[ -f "$root/home/reader/.local/share/quillmoor/Tavrel3Quillmoor.dat" ] ||
  fail "the purge took the user's saved state"
echo "deb test: version $version installed, run and purged in $(($(date +%s) - started)) s"
echo "passed"
