#!/usr/bin/env bash
# Pictures of every page and dialog (page_shots) under the looks corvane meets on a desktop:
# Qt's default style; Fusion through qt6ct with a larger font of another family; Adwaita and
# Adwaita-Dark; the GTK platform theme with a GTK font; each in English and German, at scale 1
# and 2. page_shots itself adds a light and a dark palette to each. The geometry and the font
# must be the templates' under all of them; colours and the style's drawing are the desktop's.
#
#   tests/pages/looks.sh [build dir] [out dir]
#
# writes <out dir>/<look>-<language>-x<scale>/<page>-light.png and -dark.png
# (build dir: build/default, out dir: /tmp/corvane-looks). Needs qt6ct, adwaita-qt6,
# qt6-gtk-platformtheme, fonts-dejavu-core and, for the GTK theme, xvfb (scripts/deps).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
out=${2:-/tmp/corvane-looks}
shots=$build/tests/pages/page_shots
[ -x "$shots" ] || { echo "no $shots: build the page_shots target first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# page_shots finds the shipped translations where an installed corvane does, from its own
# folder (that of the build tree, lib/corvane).
mkdir -p "$work/lib/corvane" "$work/share/corvane/lang"
cp "$shots" "$work/lib/corvane/"
cp "$root"/resources/lang/*.ini "$work/share/corvane/lang/"

# A user's desktop settings: qt6ct with Fusion and DejaVu Sans 11, GTK with DejaVu Sans 11
# (qt6ct's style choice does not reach the offscreen platform, hence QT_STYLE_OVERRIDE too).
config=$work/config
mkdir -p "$config/qt6ct" "$config/gtk-3.0"
cat >"$config/qt6ct/qt6ct.conf" <<'EOF'
[Appearance]
style=Fusion
custom_palette=false
standard_dialogs=default

[Fonts]
general="DejaVu Sans,11,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
fixed="DejaVu Sans Mono,11,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
EOF
cat >"$config/gtk-3.0/settings.ini" <<'EOF'
[Settings]
gtk-font-name=DejaVu Sans 11
EOF

# look name, then the environment it runs in
looks=(
    "default|"
    "qt6ct-fusion|QT_QPA_PLATFORMTHEME=qt6ct QT_STYLE_OVERRIDE=Fusion"
    "adwaita|QT_STYLE_OVERRIDE=Adwaita"
    "adwaita-dark|QT_STYLE_OVERRIDE=Adwaita-Dark"
    "gtk3|QT_QPA_PLATFORMTHEME=gtk3"
)

for look in "${looks[@]}"; do
    name=${look%%|*}
    env=${look#*|}
    for language in en de; do
        locale=C.UTF-8
        [ "$language" = de ] && locale=de_DE.UTF-8
        for scale in 1 2; do
            dir=$out/$name-$language-x$scale
            mkdir -p "$dir"
            run=(env -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE XDG_CONFIG_HOME="$config"
                 LC_ALL="$locale" QT_SCALE_FACTOR="$scale" $env)
            if [ "$name" = gtk3 ]; then
                # The GTK theme needs a display: a virtual one.
                run+=(QT_QPA_PLATFORM=xcb xvfb-run -a)
            else
                run+=(QT_QPA_PLATFORM=offscreen)
            fi
            "${run[@]}" "$work/lib/corvane/page_shots" --gtest_also_run_disabled_tests "$dir" \
                >"$dir/log.txt" 2>&1 || { echo "$name $language x$scale failed: $dir/log.txt" >&2; exit 1; }
            echo "$dir"
        done
    done
done
