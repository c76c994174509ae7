#!/usr/bin/env bash
# Installs what the project needs from the distribution's packages. Idempotent: when every package
# is present it does nothing and prints nothing. SDL2 is the window's and the sound's library; the
# window tests run the application under Xvfb, click and type with xdotool and fill and read the
# clipboard with xclip; one types Chinese through ibus and its pinyin engine, on a session bus of
# its own. WebKitGTK is the web views' engine (without a display it draws on a private Xvfb).
# LLVM's disassembler reads the line tables of the objects for scripts/check-lookups.py.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev libssl-dev libxml2-dev
  libopencore-amrnb-dev protobuf-compiler libprotobuf-dev
  libspdlog-dev libfmt-dev libasio-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev lld
  libcairo2-dev libpango1.0-dev fonts-noto-cjk fonts-font-awesome libicu-dev
  vsftpd
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libavdevice-dev
  espeak-ng
  libzbar-dev libqrencode-dev
  libsdl2-dev libx11-dev
  xvfb xdotool xclip
  dbus ibus ibus-libpinyin
  llvm
  libwebkit2gtk-4.1-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
