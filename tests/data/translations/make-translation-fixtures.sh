#!/bin/sh
# Makes the translation files that the language tests load from their resource bundle. Each
# application file translates "application" and each Qt file "qt" in the context
# "LanguageProbe" into its own file name, so a test can tell which files are loaded; both
# translate "shared", so a test can tell which translator is asked first. Japanese is left out
# on purpose: it stands for a language whose files are missing.
# Needs lrelease (Debian: qt6-l10n-tools). Run from this folder.
set -e
LRELEASE=${LRELEASE:-/usr/lib/qt6/bin/lrelease}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

write_ts() {
    name=$1
    source=$2
    cat > "$work/$name.ts" <<TS
<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>LanguageProbe</name>
    <message>
        <source>$source</source>
        <translation>$name</translation>
    </message>
    <message>
        <source>shared</source>
        <translation>$name</translation>
    </message>
</context>
</TS>
TS
    "$LRELEASE" -silent "$work/$name.ts" -qm "$name.qm"
}

for language in en fr pt it de es; do
    write_ts "Translation_$language" application
    write_ts "qt_$language" qt
done
