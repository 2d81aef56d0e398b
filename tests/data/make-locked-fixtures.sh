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
# locked-form.pdf is one Letter page with the single-line text field "typed", whose default
# appearance names the font /Helv while neither the field nor the form has font resources (no
# /DR at all), encrypted with AES-256 (R6), user password "secret": its form can only be read
# once the file is unlocked.
#
# This file is UTF-8; the passwords above are passed to qpdf as UTF-8, and qpdf itself stores
# R4 passwords in PDFDocEncoding, which equals Latin-1 for these letters.
set -eu

cd "$(dirname "$0")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes $work/$1.pdf from the qpdf JSON objects on standard input, the highest numbered $2.
plain() {
    {
        cat <<JSON
{
  "qpdf": [
    {
      "jsonversion": 2,
      "pdfversion": "1.7",
      "pushedinheritedpageresources": false,
      "calledgetallpages": false,
      "maxobjectid": $2
    },
JSON
        cat
        printf '  ]\n}\n'
    } >"$work/$1.json"
    qpdf --json-input "$work/$1.json" "$work/$1.pdf"
}

content=$(printf 'BT /F1 24 Tf 72 700 Td (Unlocked text) Tj ET\n' | base64 | tr -d '\n')
plain text 5 <<JSON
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
JSON

plain form 4 <<JSON
    {
      "obj:1 0 R": {
        "value": { "/Type": "/Catalog", "/Pages": "2 0 R", "/AcroForm": { "/Fields": ["4 0 R"] } }
      },
      "obj:2 0 R": { "value": { "/Type": "/Pages", "/Kids": ["3 0 R"], "/Count": 1 } },
      "obj:3 0 R": {
        "value": {
          "/Type": "/Page",
          "/Parent": "2 0 R",
          "/MediaBox": [0, 0, 612, 792],
          "/Annots": ["4 0 R"]
        }
      },
      "obj:4 0 R": {
        "value": {
          "/Type": "/Annot",
          "/Subtype": "/Widget",
          "/FT": "/Tx",
          "/T": "u:typed",
          "/V": "u:",
          "/DA": "u:/Helv 10 Tf 0 g",
          "/Rect": [72, 632, 372, 692],
          "/F": 4,
          "/P": "3 0 R"
        }
      },
      "trailer": { "value": { "/Root": "1 0 R", "/Size": 5 } }
    }
JSON

# R4 needs AES asked for; R6 always uses it.
encrypt() {
    if [ "$3" = 128 ]; then aes=--use-aes=y; else aes=; fi
    qpdf "$work/$4.pdf" --encrypt "$2" owner "$3" $aes -- "$1"
    echo "made $1"
}

encrypt locked-aes128-ascii.pdf secret 128 text
encrypt locked-aes128-latin1.pdf 'Grüße' 128 text
encrypt locked-aes256-latin1.pdf 'Grüße' 256 text
encrypt locked-aes256-cyrillic.pdf 'пароль' 256 text
encrypt locked-form.pdf secret 256 form
