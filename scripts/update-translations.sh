#!/usr/bin/env bash
# Brings the translation sources up to date with the texts of the program. Translations
# already made are kept; new texts arrive unfinished, to be translated in Qt Linguist.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for ts in "$root"/translations/*.ts; do
    lupdate -silent -no-obsolete -locations none "$root/src" -ts "$ts"
done
