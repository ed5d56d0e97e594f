#!/bin/sh
# quillmoor: starts the Quillmoor reader in the reader's data folder.
#
# The reader keeps its saved state, Tavrel3Quillmoor.dat, in the folder it is started in.
# This launcher starts it in $XDG_DATA_HOME/quillmoor (~/.local/share/quillmoor when
# XDG_DATA_HOME is unset, empty or not an absolute path), making the folder first, so that
# the menu entry, a terminal and scripts/run.sh all find the same progress.
#
# A saved state that an earlier version left in the home folder (its menu entry started
# the reader there) is moved into the data folder, once. Nothing is overwritten or lost:
#   - no saved state in the data folder yet: the home folder's file is moved there;
#   - both: the newer file becomes the saved state and the older one is kept beside it
#     as Tavrel3Quillmoor.dat.1 (or .2, ...);
#   - a reader running on either file holds it locked: then nothing moves this time.
# Every move is a hard link made under the new name (which fails when the name is taken)
# and the old name removed; across file systems, a copy beside the target is moved in.
#
# QUILLMOOR_PROGRAM names the reader to start (default: ../lib/quillmoor/quillmoor next to
# this script, as installed). Arguments are passed on.
set -u

state=Tavrel3Quillmoor.dat
name=quillmoor

say() {
  echo "$name: $*" >&2
}

here=$(dirname "$(readlink -f "$0")")
program=${QUILLMOOR_PROGRAM:-$here/../lib/quillmoor/quillmoor}
if [ ! -x "$program" ]; then
  say "the reader is not at $program"
  exit 1
fi
if [ -z "${HOME:-}" ]; then
  say "HOME is not set, so there is no data folder"
  exit 1
fi
case ${XDG_DATA_HOME:-} in
  /*) data=$XDG_DATA_HOME/quillmoor ;;
  *) data=$HOME/.local/share/quillmoor ;;
esac
# A folder the launcher makes is the reader's own (0700, as the XDG base directories are).
if ! (umask 077 && mkdir -p "$data") || [ ! -d "$data" ]; then
  say "cannot make the data folder $data"
  exit 1
fi

# place SOURCE TARGET: SOURCE is renamed TARGET; false (and SOURCE kept) when TARGET exists
# or the move fails.
place() {
  if ln "$1" "$2" 2>/dev/null; then
    rm -f "$1"
    return 0
  fi
  if [ -e "$2" ] || [ -L "$2" ]; then
    return 1
  fi
  # Another file system, or one without hard links: a full copy beside the target, renamed
  # into place by a move that never replaces a file (mv -n leaves the copy when it must).
  copy=$(mktemp "$2.XXXXXX") || return 1
  if cp -p "$1" "$copy" && mv -n "$copy" "$2" && [ ! -e "$copy" ] && cmp -s "$1" "$2"; then
    rm -f "$1"
    return 0
  fi
  rm -f "$copy"
  return 1
}

# keep SOURCE: SOURCE is moved beside the saved state as Tavrel3Quillmoor.dat.N, the first
# free N.
keep() {
  n=1
  while [ "$n" -le 999 ]; do
    if [ ! -e "$data/$state.$n" ] && place "$1" "$data/$state.$n"; then
      kept=$data/$state.$n
      return 0
    fi
    n=$((n + 1))
  done
  return 1
}

# free FILE: no reader holds FILE locked.
free() {
  ! command -v flock >/dev/null 2>&1 || flock -n "$1" true
}

migrate() {
  old=$HOME/$state
  new=$data/$state
  if [ ! -f "$old" ] || [ -L "$old" ] || [ "$old" -ef "$new" ]; then
    return 0
  fi
  if ! free "$old" || { [ -e "$new" ] && ! free "$new"; }; then
    say "a reader is running; $old stays where it is for now"
    return 0
  fi
  if [ ! -e "$new" ] && [ ! -L "$new" ]; then
    if place "$old" "$new"; then
      say "moved the saved state $old to $new"
    else
      say "could not move $old to $new; it stays where it is"
    fi
  elif [ "$old" -nt "$new" ]; then
    # The home folder's file is the newer one: it becomes the saved state.
    if keep "$new"; then
      if place "$old" "$new"; then
        say "moved the newer saved state $old to $new; the older one is $kept"
      else
        place "$kept" "$new" || true
        say "could not move $old to $new; it stays where it is"
      fi
    else
      say "could not make room for $old in $data; it stays where it is"
    fi
  else
    if keep "$old"; then
      say "kept the older saved state $old as $kept"
    else
      say "could not move $old into $data; it stays where it is"
    fi
  fi
}

# Two launchers at once move the file once: the data folder is locked while one looks.
if command -v flock >/dev/null 2>&1 && [ -r "$data" ] && command exec 9<"$data"; then
  flock 9
  migrate
  exec 9<&-
else
  migrate
fi

cd "$data" || exit 1
exec "$program" "$@"
