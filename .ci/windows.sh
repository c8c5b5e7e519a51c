#!/usr/bin/env bash
# The Windows build: cross-compiles d88cut.exe with MinGW-w64 into
# build-mingw/, runs it under wine on a sample image and checks that it
# behaves exactly like the native build: same console bytes (CRLF allowed),
# same exit status, the same fifty files, an earlier file replaced, nothing
# else left behind, and the open-failure and write-failure paths; a
# directory given as the image; -C into a new folder, -k over an earlier
# file and --list. Image, directory and program names in Japanese, Cyrillic
# and emoji work as ASCII ones do, diagnostic lines carry them in UTF-8 when
# redirected and show them on a console, where the Japanese texts show as
# characters too (redirected, every line is UTF-8). Started as Explorer
# starts it (a console of its own, on a virtual X display), d88cut.exe cuts
# each image into a folder beside it, sums up and waits for Enter. A ZIP, an
# LZH and a 7z (made with zip, jlha and 7zz) are cut as the native build
# cuts them, through libarchive built for Windows from Debian's sources, and
# a ZIP dropped as from Explorer is cut into the folder beside it. The zip
# package holds a d88cut.exe that cuts alike, the browser page (which cpack
# builds with emscripten) and a README.txt for Windows users.
#
# Run from anywhere: bash .ci/windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=.ci/lib.sh
. .ci/lib.sh windows

# Each check is a function in .ci/windows/, named after what it checks;
# they run in this order, each using what the earlier ones set.
# shellcheck source=.ci/windows/packages.sh
. .ci/windows/packages.sh
# shellcheck source=.ci/windows/build.sh
. .ci/windows/build.sh
# shellcheck source=.ci/windows/prefix.sh
. .ci/windows/prefix.sh
# shellcheck source=.ci/windows/cut.sh
. .ci/windows/cut.sh
# shellcheck source=.ci/windows/failures.sh
. .ci/windows/failures.sh
# shellcheck source=.ci/windows/usage.sh
. .ci/windows/usage.sh
# shellcheck source=.ci/windows/options.sh
. .ci/windows/options.sh
# shellcheck source=.ci/windows/archives.sh
. .ci/windows/archives.sh
# shellcheck source=.ci/windows/names.sh
. .ci/windows/names.sh
# shellcheck source=.ci/windows/console.sh
. .ci/windows/console.sh
# shellcheck source=.ci/windows/explorer.sh
. .ci/windows/explorer.sh
# shellcheck source=.ci/windows/zip_package.sh
. .ci/windows/zip_package.sh

windows_packages
windows_build
windows_host_tools
windows_prefix
windows_native_reference
windows_cut
windows_missing_images
windows_usage
windows_unwritable_output
windows_directory_as_image
windows_options
windows_archives
windows_names
windows_console
windows_explorer
windows_zip_package

step "all checks passed"
