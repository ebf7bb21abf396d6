#!/usr/bin/env bash
# The README's two commands on a fresh Debian 12 with nothing installed by hand: a
# minimal system made by debootstrap (from the mirror this machine's apt uses), a
# clone of this tree in it, then run.sh (the game's path) and, with --test,
# test.sh (the developer's). Prints what each path installed. Needs root and
# debootstrap; takes minutes (downloads and a whole build). Not part of CI.
#   tools/fresh_debian.sh DIR [--test]
set -euo pipefail
root=${1:?usage: tools/fresh_debian.sh DIR [--test]}
src=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -x "$root/bin/bash" ]; then
  mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null ||
           awk '/^deb / {print $2; exit}' /etc/apt/sources.list)
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
mounted=()
cleanup() { for m in "${mounted[@]}"; do umount -R -l "$m" 2>/dev/null || true; done; }
trap cleanup EXIT
for fs in proc sys dev; do
  # Recursive, so /sys/fs/cgroup (slurmd wants it) and /dev/pts come along.
  mountpoint -q "$root/$fs" || { mount --rbind "/$fs" "$root/$fs"; mount --make-rslave "$root/$fs"; mounted+=("$root/$fs"); }
done
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
rm -rf "$root/src"
git -C "$src" archive --format=tar --prefix=src/ HEAD | tar -x -C "$root"
count() { chroot "$root" dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed'; }
before=$(count)
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root bash -c 'cd /src && ./scripts/run.sh tour --laps 1 | tail -5'
game=$(count)
echo "run.sh: $((game - before)) packages installed, the game built and its tour played"
if [ "${2:-}" = "--test" ]; then
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root bash -c 'cd /src && ./scripts/test.sh 2>&1 | tail -4'
  echo "test.sh: $(( $(count) - game )) packages more, every test run"
fi
