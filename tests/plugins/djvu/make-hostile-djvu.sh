#!/usr/bin/env bash
# Makes the hostile DjVu inputs into the folder given (created if missing), one class each:
#   txtz-empty.djvu      a page whose TXTz chunk holds compressed text that declares zero bytes
#   txta-empty.djvu      a page whose TXTa chunk declares zero bytes of text
#   zero-link/index.djvu an indirect document whose page file is a link to /dev/zero
#   random-link/index.djvu the same with /dev/urandom
#   fifo-page/index.djvu an indirect document whose page file is a FIFO
#   fifo.djvu            the document itself a FIFO
#   huge-sparse.djvu     a 6 GiB sparse file: a DjVu header declaring nearly 4 GiB, then zeros
#   long-word.djvu       a hidden text word of 70,000 characters in a zone 32,000 pixels tall,
#                        on a page as tall
# Needs djvulibre's cjb2, bzz, djvm, djvmcvt and djvused, mkfifo and truncate.
set -euo pipefail

out=${1:?usage: make-hostile-djvu.sh FOLDER}
mkdir -p "$out"
cd "$out"
work=$(mktemp -d "hostile-work-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A blank bitonal page of 200 x 300 pixels at 100 dpi with a black bar, as PBM.
{
    printf 'P1\n200 300\n'
    for ((y = 0; y < 300; ++y)); do
        if ((y >= 100 && y < 120)); then
            printf '1 %.0s' {1..200}
        else
            printf '0 %.0s' {1..200}
        fi
        printf '\n'
    done
} > "$work/page.pbm"
cjb2 -dpi 100 "$work/page.pbm" "$work/page.djvu"

# Four bytes, big-endian.
be32() { printf "\\x$(printf %02x $(($1 >> 24 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 & 255)))"; }

# The single-page document $1 with chunk $2 of the bytes in file $3 appended, written to $4.
append_chunk() {
    local source=$1 id=$2 data=$3 target=$4
    local size body pad
    size=$(stat -c %s "$data")
    body=$(($(stat -c %s "$source") - 12))
    # The last chunk of the source may lack its padding byte.
    pad=$((body % 2))
    {
        head -c 12 "$source" | head -c 8
        be32 $((body + pad + 8 + size + size % 2))
        tail -c +13 "$source"
        if ((pad)); then printf "\0"; fi
        printf '%s' "$id"
        be32 "$size"
        cat "$data"
        if ((size % 2)); then printf '\0'; fi
    } > "$target"
}

# Hidden text whose 24-bit length is zero, with nothing after it.
printf '\0\0\0' > "$work/empty-text"
append_chunk "$work/page.djvu" TXTa "$work/empty-text" txta-empty.djvu
bzz -e "$work/empty-text" "$work/empty-text.bzz"
append_chunk "$work/page.djvu" TXTz "$work/empty-text.bzz" txtz-empty.djvu

# Indirect documents of two pages whose first page file is replaced.
indirect() {
    local folder=$1
    rm -rf "$folder"
    mkdir "$folder"
    djvm -c "$work/bundle.djvu" "$work/page.djvu" "$work/page.djvu"
    djvmcvt -i "$work/bundle.djvu" "$folder" index.djvu
    ls "$folder" | grep -v '^index.djvu$' | head -n 1
}
page=$(indirect zero-link)
ln -sf /dev/zero "zero-link/$page"
page=$(indirect random-link)
ln -sf /dev/urandom "random-link/$page"
page=$(indirect fifo-page)
rm "fifo-page/$page"
mkfifo "fifo-page/$page"

rm -f fifo.djvu
mkfifo fifo.djvu

{
    printf 'AT&TFORM'
    be32 $((0xFFFFFFF0))
    printf 'DJVU'
} > huge-sparse.djvu
truncate -s 6G huge-sparse.djvu

word=$(head -c 70000 /dev/zero | tr '\0' 'w')
printf '(page 0 0 200 32000 (line 0 0 200 32000 (word 0 0 200 32000 "%s")))\n' "$word" \
    > "$work/long-word.txt"
# A blank page as tall as the zone, so that the word lies on it.
{
    printf 'P4\n200 32000\n'
    head -c $((25 * 32000)) /dev/zero
} > "$work/tall.pbm"
cjb2 -dpi 300 "$work/tall.pbm" long-word.djvu
djvused -s -e 'select 1; set-txt '"$work/long-word.txt" long-word.djvu
