# Installs the Debian packages the build and the tests need, when missing.
# Sourced by scripts/run and scripts/test.
JV_PACKAGES="build-essential cmake ninja-build pkg-config gettext
  libglib2.0-dev libgtk-3-dev libsecret-1-dev libofx-dev libsoup-3.0-dev libjson-glib-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang libclang-rt-14-dev llvm
  locales poppler-utils"

jv_install_deps() {
  local missing=()
  for p in $JV_PACKAGES; do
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
