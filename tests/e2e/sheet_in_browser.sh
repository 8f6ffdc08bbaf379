#!/usr/bin/env bash
# The printable sheet in a real browser: Chromium prints the page of `layra-cli sheet` to
# PDF on landscape Letter and A4; the PDF's text holds every caption of the page's table
# and the map's name (its markup printed as characters), each view takes at most two
# pages, and a screenshot of the page is taken. With LAYRA_SHEET_KEEP naming a folder the
# sheets, the PDFs, their pages as pictures and the screenshots are kept there.
. "$(dirname "$0")/lib.sh"
: "${LAYRA_CLI:?the layra-cli program}"

for tool in chromium pdftotext pdfinfo pdftoppm python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing (./dev.sh deps installs it)"
done

KEEP=${LAYRA_SHEET_KEEP:-}
[ -z "$KEEP" ] || mkdir -p "$KEEP"
export HOME="$WORK/home"
mkdir -p "$HOME"

browser() {
    # Its own profile; no sandbox (it refuses to run as root with one); D-Bus complaints
    # without a desktop session are harmless.
    timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$WORK/profile" \
        --no-pdf-header-footer "$@" >>"$WORK/chromium.log" 2>&1 || { tail -n 20 "$WORK/chromium.log" >&2; fail "chromium $*"; }
}

# The maps: Mackie's defaults, and a User Define (HUI) map with edits and a name full of
# markup.
"$LAYRA_CLI" defaults mackie -o "$WORK/mackie.layra" || fail "defaults mackie"
"$LAYRA_CLI" defaults usrdef-hui -o "$WORK/hui.layra" || fail "defaults usrdef-hui"
python3 - "$WORK/hui.layra" <<'EOF'
import sys, xml.etree.ElementTree as ET
path = sys.argv[1]
tree = ET.parse(path)
root = tree.getroot()
root.set("name", 'Studio B <script>alert("x")</script> & \'HUI\'')
edits = {  # id: (zone, port byte)
    17: (3, 67),   # strip 1 mute -> SOLO4
    25: (8, 65),   # strip 1 select -> Shift
    66: (64, 5),   # knob 2 -> PAN.6
    79: (64, 3),   # fader 3 -> PAN.4
    50: (14, 69),  # master solo -> ?Touch
    58: (13, 66),  # rewind key -> Zoom
    86: (0, 71),   # jog page 1 left -> REC1
}
for c in root.iter("control"):
    i = int(c.get("id"))
    if i in edits:
        c.set("value1", str(edits[i][0]))
        c.set("value2", str(edits[i][1]))
tree.write(path, encoding="UTF-8", xml_declaration=True)
EOF

# The longest words a User Define (MCP) map can give every control (note 127 on channel 16,
# controller 127 with an odd rotation value), with an unbroken name of 120 letters; and the
# same map with a name of 57,000 letters: each still prints on two pages at full size.
python3 - "$LAYRA_CLI" "$WORK" <<'EOF'
import subprocess, sys, xml.etree.ElementTree as ET
cli, work = sys.argv[1], sys.argv[2]
subprocess.run([cli, "defaults", "usrdef-mcp", "-o", work + "/longest.layra"], check=True)
tree = ET.parse(work + "/longest.layra")
root = tree.getroot()
for c in root.iter("control"):
    c.set("chan", "16")
    c.set("value", "127")
    if c.get("kind") in ("knob", "jog-wheel"):
        c.set("type", "cc")
        c.set("velo", "100")
    else:
        c.set("type", "note")
root.set("name", "W" * 120)
tree.write(work + "/longest.layra", encoding="UTF-8", xml_declaration=True)
root.set("name", "N" * 57000)
tree.write(work + "/longname.layra", encoding="UTF-8", xml_declaration=True)
EOF

check_pdf() {
    local html="$1" pdf="$2" paper="$3" pages size
    pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
    size=$(pdfinfo "$pdf" | sed -n 's/^Page size: *//p')
    [ -n "$pages" ] && [ "$pages" -ge 1 ] && [ "$pages" -le 2 ] || fail "$(basename "$pdf"): $pages pages on $paper"
    case "$paper" in
        A4) echo "$size" | grep -q "^841.9.* x 594.9" || fail "$(basename "$pdf") is not A4 landscape: $size" ;;
        Letter) echo "$size" | grep -q "^792 x 612" || fail "$(basename "$pdf") is not Letter landscape: $size" ;;
    esac
    pdftotext "$pdf" "$pdf.txt"
    python3 - "$html" "$pdf.txt" <<'EOF' || fail "$(basename "$pdf"): the printed text misses what the page holds"
import html, re, sys
page = open(sys.argv[1], encoding="utf-8").read()
text = " ".join(open(sys.argv[2], encoding="utf-8").read().split())
name = html.unescape(re.search(r"<h1>(.*?)</h1>", page).group(1))
captions = [html.unescape(c).strip() for c in re.findall(r'<td class="caption">(.*?)</td>', page)]
places = [html.unescape(p) for p in re.findall(r"<tr><td>(.*?)</td>", page)]
# A long name wraps where the page needs it: compared without the blanks.
flat = "".join(text.split())
missing = [c for c in [name] + captions + places if c and "".join(c.split()) not in flat]
if missing:
    print("missing:", missing[:20], file=sys.stderr)
    sys.exit(1)
print(f"-- {len(captions)} captions, {len(places)} places and the name '{name}' in the printed text")
EOF
}

sheets=("mackie m+ 0" "mackie x+ 0" "hui m+ 1" "hui x+ 0" "longest m+ 0" "longname m+ 2")
for entry in "${sheets[@]}"; do
    read -r map view page <<<"$entry"
    name="sheet-$map-${view%+}-page$page"
    html="$WORK/$name.html"
    "$LAYRA_CLI" sheet "$WORK/$map.layra" --view "$view" --page "$page" -o "$html" || fail "sheet $entry"
    grep -q "<script" "$html" && fail "$name.html holds a script tag"

    for paper in Letter A4; do
        printed="$WORK/$name-$paper.html"
        if [ "$paper" = A4 ]; then
            sed 's/@page { size: landscape;/@page { size: A4 landscape;/' "$html" >"$printed"
        else
            cp "$html" "$printed"
        fi
        browser --print-to-pdf="$WORK/$name-$paper.pdf" "file://$printed"
        check_pdf "$printed" "$WORK/$name-$paper.pdf" "$paper"
        note "$name on $paper: $(pdfinfo "$WORK/$name-$paper.pdf" | awk '/^Pages:/ {print $2}') page(s)"
    done

    browser --screenshot="$WORK/$name-screen.png" --window-size=1200,1000 "file://$html"
    [ -s "$WORK/$name-screen.png" ] || fail "no screenshot of $name"

    if [ -n "$KEEP" ]; then
        cp "$html" "$WORK/$name-A4.pdf" "$WORK/$name-screen.png" "$KEEP/"
        pdftoppm -png -r 60 "$WORK/$name-A4.pdf" "$KEEP/$name-A4-page"
    fi
done

note "every sheet printed on at most two pages with its captions and name"
