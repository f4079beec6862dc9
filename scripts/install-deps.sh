#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; with --bench also
# what the benchmarks' baselines run (make bench), with --fuzz the compiler of make fuzz.
# Skips what is already installed; works as root or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  lld  # the linker, faster than ld
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libsqlite3-dev sqlite3
  libpq-dev postgresql  # an office's server: the client library, and the server the tests start
  libgtest-dev libbenchmark-dev
  fonts-liberation2 culmus
  oxygen-icon-theme
  poppler-utils  # pdftoppm: make screenshots draws the printed pages
  clang-format   # make format
  dpkg-dev       # dpkg-shlibdeps: make package finds the libraries the programs need
)

# The print bench compares our PDF with headless Chromium's print of the same page.
if [ "${1:-}" = "--bench" ]; then
  packages+=(chromium)
fi
# make fuzz: clang, and compiler-rt's libFuzzer and sanitizer runtimes (libclang_rt.fuzzer).
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
