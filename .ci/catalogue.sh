#!/usr/bin/env bash
# The catalogue's PO files as gettext's tools see them: each translation
# passes msgfmt --check without a word, holds every entry of the template
# (msgcmp) and has no fuzzy or untranslated entry; the template passes the
# checks that apply to a template (its header is a template's).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=.ci/lib.sh
. .ci/lib.sh catalogue

need_command msgfmt gettext
install_needed

said="$(msgfmt --check-format --check-domain -o /dev/null po/d88cut.pot 2>&1)" ||
  fail "po/d88cut.pot: $said"
[ -z "$said" ] || fail "po/d88cut.pot: $said"
for po in po/*.po; do
  said="$(msgfmt --check --statistics -o /dev/null "$po" 2>&1)" || fail "$po: $said"
  # The statistics alone: "N translated messages." with nothing fuzzy or untranslated.
  [[ $said =~ ^[0-9]+\ translated\ messages?\.$ ]] || fail "$po: $said"
  msgcmp "$po" po/d88cut.pot || fail "$po does not hold every entry of po/d88cut.pot"
  step "$po: $said"
done
