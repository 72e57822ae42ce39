#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
# --package adds what making the Debian package needs.
set -euo pipefail

packages=(qt6-base-dev qt6-pdf-dev qt6-translations-l10n libsqlite3-dev sqlite3 libsodium-dev libqrencode-dev
          libgtest-dev libgmock-dev libbenchmark-dev cmake ninja-build ccache fonts-paratype
          fonts-material-design-icons-iconfont xvfb xauth pkg-config g++ libzip-dev qt6-charts-dev libqt6opengl6-dev
          libzint-dev libzbar-dev lld libcurl4-openssl-dev python3-aiosmtpd openssl libpq-dev postgresql)
if [[ "${1:-}" == "--package" ]]; then
    packages+=(dpkg-dev file)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: all packages are present"
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "deps: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
