# shellcheck shell=bash
# Sourced by .ci/windows.sh: The packages the Windows checks need.

# What the Windows checks need: MinGW-w64, wine with the 64-bit loader,
# Xvfb and its X libraries, the archivers and emscripten; sets wine_loader.
windows_packages() {
  # --- Packages ---------------------------------------------------------------
  mingw_triplet=x86_64-w64-mingw32
  need_command cmake cmake
  need_command g++ g++
  need_command make make
  need_command unzip unzip
  # script(1) gives wine a terminal, and so the program a console.
  need_command script bsdutils
  need_command "$mingw_triplet-g++-posix" g++-mingw-w64-x86-64-posix
  # libarchive, liblzma and bzip2 are built for Windows from Debian's source
  # packages (apt-get source unpacks with dpkg-dev); zlib is Debian's build.
  need_command dpkg-source dpkg-dev
  need_package libz-mingw-w64-dev
  # The archives cut under wine are made with the archivers users have.
  need_command zip zip
  need_command jlha jlha-utils
  need_command 7zz 7zip
  # Debian's wine package brings the wine command; the 64-bit loader that a
  # 64-bit .exe needs is in wine64.
  need_command wine wine
  if ! command -v wine64 >/dev/null && [ ! -x /usr/lib/wine/wine64 ]; then
    need wine64
  fi
  # A console of its own (as Explorer gives a program) is a window: wine needs
  # an X display for it, and Xvfb is one without a screen.
  need_command Xvfb xvfb
  # Wine's X driver takes these X libraries (recommended, not required, by
  # Debian's wine packages).
  for library in libxrender1:libXrender.so.1 libxrandr2:libXrandr.so.2 libxi6:libXi.so.6 \
    libxcursor1:libXcursor.so.1 libxfixes3:libXfixes.so.3 libxcomposite1:libXcomposite.so.1 \
    libxinerama1:libXinerama.so.1 libxxf86vm1:libXxf86vm.so.1; do
    ldconfig -p 2>/dev/null | grep -qF "${library#*:}" || need "${library%%:*}"
  done
  # The zip holds the browser page, which cpack builds.
  need_emscripten
  install_needed
  node_finds_acorn

  # The 64-bit loader: wine64 where it is a command of its own, else Debian's
  # loader behind its wine wrapper (which would pick the 32-bit loader first
  # when wine32 is installed too).
  if command -v wine64 >/dev/null; then
    wine_loader=$(command -v wine64)
  elif [ -x /usr/lib/wine/wine64 ]; then
    wine_loader=/usr/lib/wine/wine64
  else
    fail "no 64-bit wine loader found"
  fi
}
