#!/bin/sh
# Makes the password-protected PDF fixtures of the model tests with qpdf (11 or later).
# Re-runnable: every file is written anew; encryption salts and file identifiers are random,
# so the bytes differ from run to run while the contents stay the same.
#
# The plain source is one Letter page that shows "Unlocked text" in Helvetica. It is described
# as qpdf JSON, from which qpdf writes the PDF with a correct cross-reference table, and is then
# encrypted as follows (owner password "owner" throughout):
#
#   locked-aes128-ascii.pdf   AES-128 (R4), user password "secret"
#   locked-aes128-latin1.pdf  AES-128 (R4), user password "Grüße" (stored as Latin-1 bytes)
#   locked-aes256-latin1.pdf  AES-256 (R6), user password "Grüße" (stored as UTF-8 bytes)
#   locked-aes256-cyrillic.pdf AES-256 (R6), user password "пароль" (stored as UTF-8 bytes)
#
# This file is UTF-8; the passwords above are passed to qpdf as UTF-8, and qpdf itself stores
# R4 passwords in PDFDocEncoding, which equals Latin-1 for these letters.
set -eu

cd "$(dirname "$0")"

content=$(printf 'BT /F1 24 Tf 72 700 Td (Unlocked text) Tj ET\n' | base64 | tr -d '\n')
source=$(mktemp)
trap 'rm -f "$source" "$source.pdf"' EXIT

cat >"$source" <<JSON
{
  "qpdf": [
    {
      "jsonversion": 2,
      "pdfversion": "1.7",
      "pushedinheritedpageresources": false,
      "calledgetallpages": false,
      "maxobjectid": 5
    },
    {
      "obj:1 0 R": { "value": { "/Type": "/Catalog", "/Pages": "2 0 R" } },
      "obj:2 0 R": { "value": { "/Type": "/Pages", "/Kids": ["3 0 R"], "/Count": 1 } },
      "obj:3 0 R": {
        "value": {
          "/Type": "/Page",
          "/Parent": "2 0 R",
          "/MediaBox": [0, 0, 612, 792],
          "/Resources": { "/Font": { "/F1": "5 0 R" } },
          "/Contents": "4 0 R"
        }
      },
      "obj:4 0 R": { "stream": { "dict": {}, "data": "$content" } },
      "obj:5 0 R": {
        "value": {
          "/Type": "/Font",
          "/Subtype": "/Type1",
          "/BaseFont": "/Helvetica",
          "/Encoding": "/WinAnsiEncoding"
        }
      },
      "trailer": { "value": { "/Root": "1 0 R", "/Size": 6 } }
    }
  ]
}
JSON

qpdf --json-input "$source" "$source.pdf"

# R4 needs AES asked for; R6 always uses it.
encrypt() {
    if [ "$3" = 128 ]; then aes=--use-aes=y; else aes=; fi
    qpdf "$source.pdf" --encrypt "$2" owner "$3" $aes -- "$1"
    echo "made $1"
}

encrypt locked-aes128-ascii.pdf secret 128
encrypt locked-aes128-latin1.pdf 'Grüße' 128
encrypt locked-aes256-latin1.pdf 'Grüße' 256
encrypt locked-aes256-cyrillic.pdf 'пароль' 256
