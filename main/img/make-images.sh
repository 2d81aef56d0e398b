#!/bin/sh
# Renders the drawings in svg/ to the PNG files beside this script, which are committed and
# compiled in through main/shell.qrc; the build never runs this script.
#
# Needs ImageMagick's convert and, for its SVG reader, rsvg-convert (Debian: imagemagick,
# librsvg2-bin). Every drawing is in the colour of currentColor, given by the colour attribute
# of its root element; each state of a toolbar button is the same drawing in another colour.
set -eu

cd "$(dirname "$0")"

NORMAL='#2b2b2b'
ACTIVE='rgb(82,115,184)'
DISABLED='#c8c8c8'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# render SOURCE COLOUR OUTPUT: the drawing svg/SOURCE.svg in COLOUR at its own size.
render() {
    sed "s/color=\"#2b2b2b\"/color=\"$2\"/" "svg/$1.svg" > "$work/drawing.svg"
    convert -background none "$work/drawing.svg" -depth 8 -strip "PNG32:$3"
}

# button NAME: the normal (_n), hover or checked (_p) and disabled (_n_2) images of a button.
button() {
    render "$1" "$NORMAL" "$1_n.png"
    render "$1" "$ACTIVE" "$1_p.png"
    render "$1" "$DISABLED" "$1_n_2.png"
}

# The view button has no hover image: its checked image shows the side panel open.
render pic_btn_view2 "$NORMAL" pic_btn_view2_n.png
render pic_btn_view2 "$DISABLED" pic_btn_view2_n_2.png
render pic_btn_view1 "$ACTIVE" pic_btn_view1_n.png

for name in pic_btn_page_two pic_btn_page_continue \
    pic_btn_single_zoom_out pic_btn_single_zoom_in pic_btn_single_zoom_original \
    pic_btn_first pic_btn_-previous pic_btn_next pic_btn_last \
    pic_btn_grop_rota_left pic_btn_grop_rota_right \
    pic_btn_grop_rotateo_left pic_btn_grop_rotateo_right \
    pic_btn_bookmark pic_btn_print pic_btn_save_as pic_btn_extract_image; do
    button "$name"
done

# The fit-width button's disabled image has a blank, not an underscore, before the 2.
render btn_zoom_-single_-stretch_width "$NORMAL" btn_zoom_-single_-stretch_width_n.png
render btn_zoom_-single_-stretch_width "$ACTIVE" btn_zoom_-single_-stretch_width_p.png
render btn_zoom_-single_-stretch_width "$DISABLED" "btn_zoom_-single_-stretch_width_n 2.png"

for name in search minimize-16 maximize-16 close menu-16 icons8-document-100; do
    render "$name" "$(sed -n 's/.*color="\([^"]*\)".*/\1/p' "svg/$name.svg" | head -n 1)" \
        "$name.png"
done
