#!/usr/bin/env bash
# Renders every picture in assets/ from its SVG source, at 1x (name.png) and 2x (name@2x.png).
# Needs rsvg-convert (librsvg2-bin) and the WenQuanYi Micro Hei font (fonts-wqy-microhei).
set -euo pipefail
cd "$(dirname "$0")/../assets"

command -v rsvg-convert >/dev/null || { echo "render-assets: rsvg-convert missing (apt install librsvg2-bin)" >&2; exit 1; }
fc-list | grep -q "WenQuanYi Micro Hei" || { echo "render-assets: font WenQuanYi Micro Hei missing (apt install fonts-wqy-microhei)" >&2; exit 1; }

# Render to a temporary name first so a failed run never leaves a half-written picture.
render() { # source zoom output
  rsvg-convert --zoom "$2" --format png --output "$3.tmp" "$1"
  mv -f "$3.tmp" "$3"
}

for svg in *.svg; do
  name=${svg%.svg}
  render "$svg" 1 "$name.png"
  render "$svg" 2 "$name@2x.png"
  echo "render-assets: $name.png $name@2x.png"
done

# Keep the resource list in step with the pictures: every PNG under /assets, each with its @2x file.
{
  echo '<!DOCTYPE RCC>'
  echo '<RCC version="1.0">'
  echo '<qresource prefix="/assets">'
  for svg in *.svg; do
    echo "    <file>${svg%.svg}.png</file>"
    echo "    <file>${svg%.svg}@2x.png</file>"
  done
  echo '</qresource>'
  echo '</RCC>'
} > assets.qrc.tmp
mv -f assets.qrc.tmp assets.qrc

# The Windows program icon: every size the shell asks for, drawn from the 2x rendering.
/usr/bin/convert app_icon@2x.png -define icon:auto-resize=256,128,64,48,32,24,16 app_icon.ico.tmp.ico
mv -f app_icon.ico.tmp.ico app_icon.ico
echo "render-assets: app_icon.ico"
