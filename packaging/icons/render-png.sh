#!/usr/bin/env bash
# Draws korvan-16/32/48.png from the rects of korvan.svg, each unit an exact
# block of pixels. ImageMagick 6's own SVG reader smears such small pictures,
# so the rects are drawn as primitives. The PNGs are committed: run this only
# after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"

draw_commands() {
    local scale="$1"
    sed -n 's/.*<rect x="\([0-9]*\)" y="\([0-9]*\)" width="\([0-9]*\)" height="\([0-9]*\)" fill="\(#[0-9a-f]*\)".*/\1 \2 \3 \4 \5/p' korvan.svg |
        while read -r x y w h colour; do
            printf -- '-fill\n%s\n-draw\nrectangle %d,%d %d,%d\n' "$colour" \
                $((x * scale)) $((y * scale)) $(((x + w) * scale - 1)) $(((y + h) * scale - 1))
        done
}

for size in 16 32 48; do
    mapfile -t commands < <(draw_commands $((size / 16)))
    convert -size "${size}x${size}" xc:white +antialias "${commands[@]}" \
        -strip -define png:exclude-chunks=date,time "PNG8:korvan-${size}.png"
done
