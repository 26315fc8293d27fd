# Installs the Debian packages that are missing. Sourced by scripts/run and
# scripts/test.
#
# Building and running: the tool chain and the libraries, plus what the
# program loads at run time that no library pulls in without recommends (the
# SVG loader of the image library, for the program's own symbolic icons).
JV_PACKAGES="build-essential cmake ninja-build pkg-config gettext
  libglib2.0-dev libgtk-3-dev libsecret-1-dev libofx-dev libsoup-3.0-dev libjson-glib-dev
  librsvg2-common"
# Testing only: the test and benchmark libraries, the X server the GUI tests
# run on, the sanitizer and fuzz tool chain, locale sources for the locale
# tests, the PDF reader of the print tests and the desktop tools the install
# test checks with.
JV_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang libclang-rt-14-dev llvm
  locales poppler-utils desktop-file-utils shared-mime-info xdg-utils"

# jv_install_deps PACKAGE...: installs those of the packages that are missing.
jv_install_deps() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # sudo does not pass the environment on: env sets it for apt-get itself
  local run=(env DEBIAN_FRONTEND=noninteractive)
  [ "$(id -u)" -ne 0 ] && run=(sudo "${run[@]}")
  "${run[@]}" apt-get update -qq
  "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
