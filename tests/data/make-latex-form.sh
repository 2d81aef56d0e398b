#!/bin/sh
# Makes latex-form.pdf, a form as LaTeX's hyperref package writes it, from latex-form.tex with
# pdflatex (Debian 12: texlive-latex-base). Its text fields name /Helv in their default
# appearance and have no resources of their own: the font comes from the form's /DR.
# Re-runnable; the dates and the document identifier change from run to run. Without the
# ZapfDingbats metrics (texlive-fonts-recommended) pdflatex complains but still writes the file.
set -eu

cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp latex-form.tex "$work/"
(cd "$work" && pdflatex -interaction=nonstopmode latex-form.tex >/dev/null 2>&1) || true
cp "$work/latex-form.pdf" latex-form.pdf
