#!/usr/bin/env bash
# Installs the built package with apt, asks the installed program its version, starts it once offscreen with a
# home of its own (it makes its data folder and ends on SIGTERM), then removes the package again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
package="$(ls "$root"/build/package/vildo_*.deb | head -n 1)"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
apt_install() { DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "$@"; }

echo "package: $(basename "$package"), $(du -k "$package" | cut -f1) KiB"
dpkg-deb -f "$package" Depends
apt_install "$package"
trap 'DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove -y vildo >/dev/null' EXIT

/usr/bin/vildo --version
test -f /usr/share/applications/vildo.desktop
test -f /usr/share/icons/hicolor/256x256/apps/vildo.png

home="$(mktemp -d)"
HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
    QT_QPA_PLATFORM=offscreen /usr/bin/vildo &
pid=$!
for _ in $(seq 1 300); do
    [ -f "$home/data/Вилдо/vildo.lock" ] && break
    sleep 0.1
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
test -f "$home/data/Вилдо/vildo.db" || { echo "the installed program made no data folder"; exit 1; }
[ "$status" -eq 0 ] || { echo "the installed program ended with $status"; exit 1; }
rm -rf "$home"
echo "package: installed, started and removed"
