#!/usr/bin/env bash
# Installs the Debian packages the build needs (when run as root and they are
# missing), then configures and builds one build folder.
#   scripts/setup.sh BUILD_DIR [--target NAME] [extra cmake arguments]
# With --target only that target (and what it depends on) is built;
# without, every target.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
target=()
if [ "${1:-}" = "--target" ]; then
  target=(--target "$2")
  shift 2
fi
pkgs="g++ cmake ninja-build pkg-config libgtest-dev libicu-dev zlib1g-dev libminizip-dev libedit-dev libcurl4-openssl-dev openssl clang python3 libboost-dev libgsf-1-dev python3-openpyxl python3-pandas python3-xlrd python3-xlwt python3-numpy python3-scipy python3-statsmodels python3-mpmath r-base-core r-cran-mass r-cran-nnet r-cran-survival r-cran-survey r-cran-car r-cran-sandwich r-cran-aer r-cran-haven r-cran-foreign libxml2-utils liblapack-dev libopenblas-dev libfftw3-dev
  unixodbc-dev libodbc2 odbcinst libsqliteodbc sqlite3 odbc-postgresql postgresql ghostscript libcups2-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-liberation2 poppler-utils imagemagick default-jdk-headless
  libhpdf-dev libfontconfig-dev libfreetype-dev libpng-dev librsvg2-bin python3-pil python3-docx cmark-gfm
  qt6-base-dev qt6-svg-dev qt6-tools-dev libqscintilla2-qt6-dev xvfb xauth dbus xdg-utils desktop-file-utils
  x11-utils xdotool openbox locales"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq $missing
  else
    echo "missing packages:$missing (run as root, or install them with apt-get)" >&2
    exit 1
  fi
fi
cmake -S "$here" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)" ${target[@]+"${target[@]}"}
