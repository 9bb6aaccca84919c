#!/usr/bin/env bash
# Installs the Debian packages that building and testing KELDAR need, when any
# is missing. Sourced by keldar.sh and test.sh.
keldar_install() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing Debian packages: ${missing[*]}; install them as root (there is no sudo)" >&2
      return 1
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
}
KELDAR_BUILD_PACKAGES=(g++ cmake ninja-build libncurses-dev)
# What the tests need: unit tests, the end-to-end drivers, the terminal tests,
# the manual page's lint, and the real file systems the safety tests mount.
KELDAR_TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev
  python3 tmux gdb
  groff-base mandoc
  fusefat dosfstools fuse3 bindfs exfat-fuse exfatprogs sshfs openssh-server openssh-client
  samba smbclient
)
