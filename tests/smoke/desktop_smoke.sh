#!/usr/bin/env bash
# Smoke test of the real desktop program under a virtual X server.
#
#   tests/smoke/desktop_smoke.sh <path/to/tavrune-manager> <build-dir>
#
# On a fresh data folder it checks, from outside the program:
#   - without a display the program stops at once with the start-up panic
#     ("Failed to setup app: " and the reason) and exit code 101;
#   - the window "Tavrune Manager" opens centred at 1280 x 800 with a 1000 x 700 minimum;
#   - the page boots: the database file appears and the page draws something;
#   - a screenshot is saved as <build-dir>/desktop-smoke.png;
#   - an invoice's sheet prints through the window's real print path, without
#     a dialog (TAVRUNE_PRINT_DIR), to a PDF file named after its number:
#     A4, the number in its text (read with poppler's pdfinfo and pdftotext),
#     under 200 KiB, a copy kept as <build-dir>/desktop-smoke-print.pdf;
#   - a real shop's invoice (seven-digit amounts, an Arabic client name and
#     designation) prints the same way to a one-page PDF under 200 KiB whose
#     fonts (read with poppler's pdffonts) are only the program's own faces,
#     Arimo and Cairo, a copy kept as <build-dir>/desktop-smoke-print-large.pdf;
#   - a shop with a 90-character business name, an Arabic address and its
#     legal form, capital and RIB lines prints invoices made from a delivery
#     note (its number in the document box) of four and five lines each on
#     one page, none blank; a 60-line invoice prints on several pages, none
#     blank, each page carrying lines with the table's headings, and the
#     totals on the last page with the amount in words and the payment terms
#     (read per page with pdftotext);
#   - a backup file imports through the Settings card and the window's real
#     file chooser: its row, with quotes and accents, is in the database;
#   - a right click opens no menu of the web engine's own (Back, Reload...);
#   - when the page's web process is killed the window loads its page again:
#     the login is drawn, logging in works and what was committed is there;
#   - a termination request stops the program cleanly (exit 0, database closed).
# Needs Xvfb, xdotool, xwininfo and xprop (x11-utils), ImageMagick's import and identify,
# and sqlite3; the printed file is read with pdfinfo and pdftotext (poppler-utils)
# when they are installed, else only its page boxes are checked.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 <tavrune-manager> <build-dir>" >&2
  exit 2
fi
exe=$(realpath "$1")
out_dir=$(realpath "$2")
[[ -x "$exe" ]] || { echo "desktop smoke: $exe is not an executable" >&2; exit 2; }
for tool in Xvfb xdotool xwininfo xprop import identify convert sqlite3; do
  command -v "$tool" >/dev/null || { echo "desktop smoke: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [[ -n "$app_pid" ]] && kill -0 "$app_pid" 2>/dev/null; then
    kill -KILL "$app_pid" 2>/dev/null || true
  fi
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "desktop smoke: FAIL: $*" >&2
  for f in "$work/app.stderr" "$work/app.stdout"; do
    if [[ -s "$f" ]]; then
      echo "--- ${f##*/} (last lines)" >&2
      tail -n 30 "$f" >&2
    fi
  done
  exit 1
}
pass() { echo "desktop smoke: ok: $*"; }

# A fresh home: data, configuration and cache folders all inside it.
export HOME="$work/home"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
unset WAYLAND_DISPLAY
export NO_AT_BRIDGE=1 GTK_A11Y=none
data_dir="$XDG_DATA_HOME/com.tavrunemanager.stock"

# 1. No display: the start-up panic with its reason and exit code 101, at once.
set +e
env -u DISPLAY timeout 20 "$exe" >"$work/nodisplay.stdout" 2>"$work/nodisplay.stderr"
rc=$?
set -e
[[ $rc -eq 101 ]] || fail "without a display the program gave exit code $rc, not 101"
grep -q "Failed to setup app: .*display" "$work/nodisplay.stderr" ||
  fail "without a display the panic line was not on standard error: $(head -n 3 "$work/nodisplay.stderr")"
pass "without a display: exit $rc, \"$(head -n 1 "$work/nodisplay.stderr")\""

# 2. A virtual screen on a free display number.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# 3. Start the program and find its window; what it prints goes to a folder of its own.
print_dir="$work/printed"
mkdir -p "$print_dir"
TAVRUNE_PRINT_DIR="$print_dir" "$exe" >"$work/app.stdout" 2>"$work/app.stderr" &
app_pid=$!
wid=""
for _ in $(seq 120); do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared"
  wid=$(xdotool search --onlyvisible --name '^Tavrune Manager$' 2>/dev/null | head -n 1 || true)
  [[ -n "$wid" ]] && break
  sleep 0.5
done
[[ -n "$wid" ]] || fail "no window named \"Tavrune Manager\" within 60 s"

info=$(xwininfo -id "$wid")
width=$(awk '/^ *Width:/ {print $2}' <<<"$info")
height=$(awk '/^ *Height:/ {print $2}' <<<"$info")
x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
[[ "$width" == 1280 && "$height" == 800 ]] || fail "the window is ${width}x${height}, not 1280x800"
# Centred on the 1920 x 1080 screen (no window manager, so no frame).
[[ "$x" == 320 && "$y" == 140 ]] || fail "the window is at +$x+$y, not centred at +320+140"
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
grep -q "minimum size: 1000 by 700" <<<"$hints" || fail "the window's minimum size is not 1000 x 700: $hints"
icon=$(xprop -id "$wid" _NET_WM_ICON)
grep -q "Icon (32 x 32)" <<<"$icon" || fail "the window has no 32 x 32 icon"
pass "window $wid: 1280x800 at +$x+$y, minimum 1000 x 700, icon set"

# 4. The page booted: it opened the database through the SQL facility...
for _ in $(seq 120); do
  [[ -s "$data_dir/ormatis.db" ]] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended while the page was booting"
  sleep 0.5
done
[[ -s "$data_dir/ormatis.db" ]] || fail "the page did not create $data_dir/ormatis.db within 60 s"
pass "database created: $data_dir/ormatis.db"

# ... and drew its screen: a blank window has a handful of colours at most.
shot="$out_dir/desktop-smoke.png"
colours=0
for _ in $(seq 60); do
  import -display "$DISPLAY" -window "$wid" "$shot" 2>/dev/null || true
  if [[ -s "$shot" ]]; then
    colours=$(identify -format '%k' "$shot" 2>/dev/null || echo 0)
    [[ "$colours" -gt 16 ]] && break
  fi
  sleep 0.5
done
[[ -s "$shot" ]] || fail "no screenshot could be taken"
[[ "$colours" -gt 16 ]] || fail "the page drew nothing ($colours colours in $shot)"
pass "page drawn ($colours colours), screenshot saved as $shot"

# 5. Printing: log in, open an invoice and press its print button; the
# window prints the sheet to <number>.pdf in the print folder, no dialog.
# The positions are those of the 1280 x 800 window: the login form's first
# field has the focus, "Factures" in the sidebar, the list's first number,
# and the print button of the invoice screen.
sqlite3 "$data_dir/ormatis.db" \
  "INSERT INTO clients (name) VALUES ('Client Smoke');
   INSERT INTO invoices (invoice_number, client_id, issue_date, status, line_items, total_amount)
   VALUES ('FA-SMOKE-001', (SELECT MAX(id) FROM clients), '2026-02-03', 'pending',
           '[{\"description\":\"Cafe\",\"quantity\":1,\"unit_price\":10,\"amount\":10,\"article_id\":1,\"article_name\":\"Cafe\"}]', 10);" ||
  fail "could not seed the invoice to print"
credentials="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/config/default-credentials.json"
user=$(sed -n 's/.*"username": *"\([^"]*\)".*/\1/p' "$credentials")
password=$(sed -n 's/.*"password": *"\([^"]*\)".*/\1/p' "$credentials")
# Logs in with the default credentials (the login form's first field has
# the focus), then waits for the frame.
log_in() {
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool type --delay 20 "$user"
  xdotool key Tab
  xdotool type --delay 20 "$password"
  xdotool key Return
  sleep 3
}
# "Factures" in the sidebar, the list's first number, then the print button
# of the invoice screen.
print_first_invoice() {
  xdotool mousemove --window "$wid" 82 601 click 1
  sleep 2
  xdotool mousemove --window "$wid" 350 318 click 1
  sleep 2
  xdotool mousemove --window "$wid" 1190 187 click 1
}
# A printed file is complete once its trailer is written.
pdf_complete() { [[ -s "$1" ]] && tail -c 64 "$1" | grep -q '%%EOF'; }
# Waits up to 30 s for the printed file $1; without it, keeps the screen as
# $2 in the output folder and fails.
await_printed() {
  for _ in $(seq 60); do
    pdf_complete "$1" && return 0
    sleep 0.5
  done
  import -display "$DISPLAY" -window "$wid" "$out_dir/$2" 2>/dev/null || true
  fail "no $1 printed within 30 s (printed: $(ls "$print_dir"); screen in $out_dir/$2)"
}
log_in
print_first_invoice
pdf="$print_dir/FA-SMOKE-001.pdf"
poppler=""
command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null && poppler=yes
await_printed "$pdf" desktop-smoke-print.png
if [[ -n "$poppler" ]]; then
  grep -Eq "Page size: +59[45](\.[0-9]+)? x 84[12](\.[0-9]+)? pts" <<<"$(pdfinfo "$pdf")" ||
    fail "the printed page is not A4: $(pdfinfo "$pdf" | grep 'Page size')"
  printed_text=$(pdftotext "$pdf" -)
  grep -q "FA-SMOKE-001" <<<"$printed_text" || fail "the printed sheet does not show its number"
  # The title is drawn letter-spaced, which the text extraction reads as spaces.
  grep -q "FACTURE" <<<"${printed_text//[[:space:]]/}" || fail "the printed sheet has no FACTURE title"
else
  # Without poppler: every page box is A4 (595 x 842 pt, rounded or not); the file's name carries the number.
  boxes=$(grep -aoE '/MediaBox *\[ *0 0 [0-9.]+ [0-9.]+ *\]' "$pdf" | sort -u)
  [[ -n "$boxes" ]] || fail "the printed file has no page box"
  grep -vqE '0 0 59[45](\.[0-9]+)? 84[12](\.[0-9]+)? *\]' <<<"$boxes" && fail "the printed page is not A4: $boxes"
  echo "desktop smoke: note: pdfinfo/pdftotext missing, the printed text was not read"
fi
# A one-page sheet is text and a few filled boxes: it stays small.
cp "$pdf" "$out_dir/desktop-smoke-print.pdf"
size=$(stat -c %s "$pdf")
[[ "$size" -lt $((200 * 1024)) ]] ||
  fail "the printed one-page sheet is $size bytes, not under 200 KiB (kept as $out_dir/desktop-smoke-print.pdf)"
pass "printed $pdf: A4, with its number, $size bytes"

# 5b. A real shop's invoice: amounts in the millions (grouped with narrow
# no-break spaces), a client and a designation in Arabic. Every character
# comes from a face the program embeds, so the file holds only those faces
# and stays small. The new invoice has the highest id, so it is the list's
# first row; positions as in step 5.
sqlite3 "$data_dir/ormatis.db" \
  "INSERT INTO clients (name, address) VALUES ('شركة الأطلس للتوزيع', 'شارع محمد الخامس، الدار البيضاء');
   INSERT INTO invoices (invoice_number, client_id, issue_date, status, line_items, total_amount)
   VALUES ('FA-SMOKE-002', (SELECT MAX(id) FROM clients), '2026-02-04', 'pending',
           '[{\"description\":\"مكيف هواء صناعي 24000 وحدة\",\"quantity\":1,\"unit_price\":1234567.89,\"amount\":1234567.89,\"article_id\":1,\"article_name\":\"مكيف\"},
             {\"description\":\"Groupe électrogène 500 kVA\",\"quantity\":2,\"unit_price\":4500000,\"amount\":9000000,\"article_id\":2,\"article_name\":\"Groupe\"}]',
           10234567.89);" ||
  fail "could not seed the large invoice to print"
print_first_invoice
large="$print_dir/FA-SMOKE-002.pdf"
await_printed "$large" desktop-smoke-print-large.png
cp "$large" "$out_dir/desktop-smoke-print-large.pdf"
large_size=$(stat -c %s "$large")
fonts=""
if [[ -n "$poppler" ]]; then
  large_text=$(pdftotext "$large" -)
  grep -q "FA-SMOKE-002" <<<"$large_text" || fail "the large invoice's sheet does not show its number"
  grep -q "Pages: *1$" <<<"$(pdfinfo "$large")" || fail "the large invoice is not one page: $(pdfinfo "$large" | grep Pages)"
fi
if command -v pdffonts >/dev/null; then
  # pdffonts: two heading lines, then one font a line, its name first (an
  # embedded subset's name starts with six letters and "+"). A face drawn as
  # Type 3 glyphs (the variable Arabic face) is listed without a name; its
  # name is the FontName of its descriptor, which the file holds as text.
  listed=$(pdffonts "$large" | tail -n +3)
  unnamed=$(awk '$1 == "[none]" && !($2 == "Type" && $3 == "3")' <<<"$listed")
  [[ -z "$unnamed" ]] || fail "the large invoice has a font with no name that is not Type 3: $unnamed"
  fonts=$({
    awk '$1 != "[none]" {print $1}' <<<"$listed"
    grep -aoE '/FontName */[^][ /<>()]+' "$large" | sed 's|.*/||'
  } | sed 's/^[A-Z]\{6\}+//' | sort -u)
  [[ -n "$fonts" ]] || fail "the large invoice names no font"
  foreign=$(grep -Ev '^(Arimo|Cairo)([-_,].*)?$' <<<"$fonts" || true)
  [[ -z "$foreign" ]] ||
    fail "the large invoice ($large_size bytes) embeds faces that are not the program's own: $(tr '\n' ' ' <<<"$foreign")(all: $(tr '\n' ' ' <<<"$fonts"))"
else
  echo "desktop smoke: note: pdffonts missing, the large invoice's fonts were not read"
fi
[[ "$large_size" -lt $((200 * 1024)) ]] ||
  fail "the printed large invoice is $large_size bytes, not under 200 KiB (kept as $out_dir/desktop-smoke-print-large.pdf)"
pass "printed $large: seven-digit amounts and Arabic text, fonts $(tr '\n' ' ' <<<"$fonts")$large_size bytes"

# 5c. Pages: a real shop's invoices, each printed as the list's first row
# (the newest). The seller's copy is frozen on each invoice: a business name
# of 90 characters, an Arabic address, the legal form, capital and RIB lines.
# Four and five lines end low on the page, where a sheet spilled a blank page
# or its payment terms alone onto a second one; sixty lines need several.
# Each line's designation ends with its own mark (L001...).
sqlite3 "$data_dir/ormatis.db" \
  "INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
   VALUES ('BL-SMOKE-001', (SELECT MIN(id) FROM clients), '2026-02-01', 'invoiced', '[]', 0);" ||
  fail "could not seed the delivery note"
# Adds invoice $1 with $2 lines (the third one's designation long enough to wrap) and its frozen seller.
add_invoice() {
  sqlite3 "$data_dir/ormatis.db" \
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $2)
     INSERT INTO invoices (invoice_number, client_id, issue_date, status, line_items, total_amount, delivery_note_id)
     SELECT '$1', (SELECT MIN(id) FROM clients), '2026-02-03', 'pending',
            json_group_array(json_object('description',
                CASE WHEN i % 3 = 0 THEN 'Carrelage grès cérame rectifié 60x60 effet marbre blanc poli L' || printf('%03d', i)
                     ELSE 'Ciment CPJ 45 sac de 50 kg L' || printf('%03d', i) END,
                'quantity', 30, 'unit_price', 210, 'amount', 6300, 'article_id', i)),
            6300 * $2, (SELECT MAX(id) FROM delivery_notes)
     FROM n;
     INSERT INTO invoice_meta (invoice_id, company_json, client_json, payment_terms)
     VALUES ((SELECT MAX(id) FROM invoices),
             json_object('name', 'Société Marocaine de Négoce des Matériaux de Construction et d''Aménagement Souss Massa S.A',
                         'address', '12 زنقة الشرابليين، فاس المدينة', 'city', 'Fès', 'phone', '0535 00 00 00',
                         'email', 'contact@negoce-materiaux-souss-massa.ma', 'legal_form', 'Société anonyme',
                         'capital', '2 000 000 Dhs', 'rib', '011 780 0000 1234 5678 9012 34', 'ice', '001234567000089',
                         'tax_id', '12345678', 'rc', 'RC 4521', 'patente', '4512', 'cinss', '1234567', 'tva_rate', 20),
             '{}', '');" || fail "could not seed invoice $1"
}
# Prints invoice $1 of $2 lines as the list's first row; sets $sheet_pages
# and checks that no page is blank.
print_invoice() {
  add_invoice "$1" "$2"
  print_first_invoice
  local pdf="$print_dir/$1.pdf"
  await_printed "$pdf" "desktop-smoke-print-$1.png"
  cp "$pdf" "$out_dir/desktop-smoke-print-$1.pdf"
  sheet_pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
  for ((p = 1; p <= sheet_pages; p++)); do
    [[ -n "$(pdftotext -f "$p" -l "$p" "$pdf" - | tr -d '[:space:]')" ]] ||
      fail "page $p of $sheet_pages of $1 is blank (kept as $out_dir/desktop-smoke-print-$1.pdf)"
  done
}
if [[ -n "$poppler" ]]; then
  for lines in 4 5; do
    print_invoice "FA-SMOKE-00$lines" "$lines"
    [[ "$sheet_pages" == 1 ]] ||
      fail "the $lines-line invoice printed on $sheet_pages pages, not one (kept as $out_dir/desktop-smoke-print-FA-SMOKE-00$lines.pdf)"
    grep -q "BL-SMOKE-001" <<<"$(pdftotext "$print_dir/FA-SMOKE-00$lines.pdf" -)" ||
      fail "the $lines-line invoice does not show its delivery note's number"
  done
  pass "invoices of 4 and 5 lines with a 90-character business name and a delivery note: one page each"
  long="FA-SMOKE-060"
  print_invoice "$long" 60
  long_pdf="$print_dir/$long.pdf"
  [[ "$sheet_pages" -ge 2 ]] || fail "the 60-line invoice printed on $sheet_pages page"
  page_text=()
  for ((p = 1; p <= sheet_pages; p++)); do
    page_text[p]=$(pdftotext -f "$p" -l "$p" "$long_pdf" -)
    if grep -q "L0[0-9][0-9]" <<<"${page_text[p]}"; then
      grep -q "Désignation" <<<"${page_text[p]}" ||
        fail "page $p of the 60-line invoice carries lines without the table's headings"
    fi
  done
  grep -q "TOTAL TTC" <<<"${page_text[sheet_pages]}" || fail "the 60-line invoice's totals are not on its last page"
  for ((p = 1; p < sheet_pages; p++)); do
    grep -q "TOTAL TTC" <<<"${page_text[p]}" && fail "the 60-line invoice's totals are on page $p of $sheet_pages"
  done
  for words in "Arrêtée la présente facture" "Conditions de paiement" "Règlement par virement"; do
    grep -q "$words" <<<"${page_text[sheet_pages]}" || fail "\"$words\" is not on the page of the 60-line invoice's totals"
  done
  # Each line on one page, once.
  for ((i = 1; i <= 60; i++)); do
    mark=$(printf 'L%03d' "$i")
    on=0
    for ((p = 1; p <= sheet_pages; p++)); do
      if grep -q "$mark" <<<"${page_text[p]}"; then on=$((on + 1)); fi
    done
    [[ "$on" == 1 ]] || fail "line $mark of the 60-line invoice is on $on pages"
  done
  pass "a 60-line invoice on $sheet_pages pages: headings on each, totals with the terms on the last"
else
  echo "desktop smoke: note: pdfinfo/pdftotext missing, the printed pages were not counted"
fi

# 6. Import: Settings in the header, the backup card scrolled into view, its
# Import button and the confirmation; the window's own file chooser takes
# the file's path (typed after Ctrl+L) and the page gets the file's text
# the way the window hands it over. The screen is scrolled to its end and
# then five wheel steps back up; the Import button is found under the
# backup card's wide orange "Sauvegarder maintenant" button, wherever the
# cards above have put it; the confirmation's button at its place as above.
backup="$work/backup-to-import.json"
cat >"$backup" <<'JSON'
{"app": "tavrune-manager", "format": 1, "exportedAt": "2026-12-18T00:00:00.000Z",
 "data": {"clients": [{"id": 4141, "name": "Client importé \"Saïd\"", "phone": "0600000000"}]}}
JSON
xdotool mousemove --window "$wid" 838 28 click 1
sleep 2
xdotool mousemove --window "$wid" 1000 500
for _ in $(seq 30); do xdotool click 5; done
sleep 1
for _ in $(seq 5); do xdotool click 4; done
sleep 1
import -display "$DISPLAY" -window "$wid" "$work/settings-backup.png" 2>/dev/null || true
# The lowest row of the right-hand column (x 780 to 1260, below the header)
# with a run of 200 pixels of the buttons' orange (or its darker hover): the
# foot of "Sauvegarder maintenant"; "Importer" stands under it, at its left edge.
save_foot=$(convert "$work/settings-backup.png" -crop 480x730+780+70 +repage txt:- 2>/dev/null |
  awk -F'[,: ()]+' 'NR > 1 && $3 >= 224 && $4 >= 80 && $4 <= 128 && $5 <= 48 {
      n[$2]++; if (!($2 in x) || $1 < x[$2]) x[$2] = $1 }
    END { y = -1; for (r in n) if (n[r] >= 200 && r + 0 > y) y = r + 0; if (y >= 0) print x[y] + 780, y + 70 }')
if [[ -z "$save_foot" ]]; then
  cp "$work/settings-backup.png" "$out_dir/desktop-smoke-import.png" 2>/dev/null || true
  fail "the backup card's \"Sauvegarder maintenant\" is not in view (screen in $out_dir/desktop-smoke-import.png)"
fi
read -r save_left save_bottom <<<"$save_foot"
xdotool mousemove --window "$wid" $((save_left + 62)) $((save_bottom + 33)) click 1
sleep 2
xdotool mousemove --window "$wid" 740 511 click 1
chooser=""
for _ in $(seq 80); do
  chooser=$(xdotool search --onlyvisible --name '^Importer des données$' 2>/dev/null | head -n 1 || true)
  [[ -n "$chooser" ]] && break
  sleep 0.25
done
if [[ -z "$chooser" ]]; then
  import -display "$DISPLAY" -window "$wid" "$out_dir/desktop-smoke-import.png" 2>/dev/null || true
  fail "no file chooser \"Importer des données\" opened (screen in $out_dir/desktop-smoke-import.png)"
fi
xdotool windowfocus --sync "$chooser" 2>/dev/null || true
xdotool key ctrl+l
sleep 0.5
xdotool type --delay 10 "$backup"
sleep 0.5
xdotool key Return
imported=""
for _ in $(seq 120); do
  imported=$(sqlite3 "$data_dir/ormatis.db" "SELECT name FROM clients WHERE id = 4141" 2>/dev/null || true)
  [[ -n "$imported" ]] && break
  sleep 0.25
done
if [[ "$imported" != 'Client importé "Saïd"' ]]; then
  import -display "$DISPLAY" -window "$wid" "$out_dir/desktop-smoke-import.png" 2>/dev/null || true
  fail "the backup's client was not imported (found '$imported'; screen in $out_dir/desktop-smoke-import.png)"
fi
pass "a backup file imported through the file chooser: $imported"

# 7. The web engine's own context menu (Back, Forward, Stop, Reload) never
# opens: a reload would throw the page away in the middle of its work.
xdotool mousemove --window "$wid" 640 400 click 3
sleep 1
for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
  xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_POPUP_MENU &&
    fail "a right click opened a context menu"
done
pass "a right click opens no context menu"

# 7b. The page's web process dies, as after a crash or the system's
# out-of-memory killer: the window loads its page again, the login screen
# as after a start, the host says so in one line, and after a new login
# the page reads what was committed before: it prints an invoice again
# (whichever is first in the list) through the same clicks as step 5.
web_processes() {
  # The program's descendants running WebKitWebProcess (the sandbox may put one between).
  local pids=("$app_pid") found=() pid child
  while [[ ${#pids[@]} -gt 0 ]]; do
    pid=${pids[0]}
    pids=("${pids[@]:1}")
    for child in $(pgrep -P "$pid" 2>/dev/null || true); do
      pids+=("$child")
      [[ "$(tr '\0' '\n' <"/proc/$child/cmdline" 2>/dev/null | head -n 1)" == *WebKitWebProcess ]] && found+=("$child")
    done
  done
  echo "${found[@]}"
}
read -ra doomed <<<"$(web_processes)"
[[ ${#doomed[@]} -gt 0 ]] || fail "no WebKitWebProcess runs under the program ($app_pid)"
stopped_before=$(grep -c '^\[shell\] the page of window main stopped' "$work/app.stderr" || true)
import -display "$DISPLAY" -window "$wid" "$work/before-kill.png" 2>/dev/null || true
kill -KILL "${doomed[@]}"
# The login screen is drawn again: the window looks as at the start (step 4's
# screenshot) and no longer like the frame it showed when its page died.
drawn=""
for _ in $(seq 40); do
  sleep 0.25
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended when its page's process was killed"
  import -display "$DISPLAY" -window "$wid" "$work/after-kill.png" 2>/dev/null || continue
  like_start=$(compare -metric AE -fuzz 5% "$work/after-kill.png" "$shot" null: 2>&1 || true)
  like_before=$(compare -metric AE -fuzz 5% "$work/after-kill.png" "$work/before-kill.png" null: 2>&1 || true)
  if [[ "${like_start%% *}" =~ ^[0-9]+$ && "${like_before%% *}" =~ ^[0-9]+$ ]] &&
    ((${like_start%% *} * 20 < ${like_before%% *})); then
    drawn=yes
    break
  fi
done
if [[ -z "$drawn" ]]; then
  cp "$work/after-kill.png" "$out_dir/desktop-smoke-crash.png" 2>/dev/null || true
  fail "the login screen was not drawn again within 10 s of the page's process being killed (screen in $out_dir/desktop-smoke-crash.png)"
fi
stopped=$(grep '^\[shell\] the page of window main stopped' "$work/app.stderr" | tail -n +$((stopped_before + 1)))
[[ $(grep -c . <<<"$stopped") -eq 1 ]] || fail "the host did not log one line for the page that stopped: '$stopped'"
reprinted="$work/reprinted.stamp"
touch "$reprinted"
sleep 1
log_in
print_first_invoice
again=""
for _ in $(seq 60); do
  again=$(find "$print_dir" -name '*.pdf' -newer "$reprinted" | head -n 1)
  [[ -n "$again" ]] && pdf_complete "$again" && break
  again=""
  sleep 0.5
done
if [[ -z "$again" ]]; then
  import -display "$DISPLAY" -window "$wid" "$out_dir/desktop-smoke-crash.png" 2>/dev/null || true
  fail "after the page's process died, logging in and printing an invoice gave no PDF (screen in $out_dir/desktop-smoke-crash.png)"
fi
number=$(basename "$again" .pdf)
[[ $(sqlite3 "$data_dir/ormatis.db" "SELECT count(*) FROM invoices WHERE invoice_number = '${number//\'/\'\'}'") == 1 ]] ||
  fail "the invoice printed after the page's process died, $number, is not in the database"
if [[ -n "$poppler" ]]; then
  grep -q -- "$number" <<<"$(pdftotext "$again" -)" || fail "the sheet printed after the page's process died does not show $number"
fi
[[ $(sqlite3 "$data_dir/ormatis.db" "SELECT name FROM clients WHERE id = 4141") == "$imported" ]] ||
  fail "the client imported before the page's process died is gone"
pass "the page's process killed: $stopped; the login drawn again, logged in, $number printed again"

# 8. A termination request ends the program cleanly: exit 0, database closed.
kill -TERM "$app_pid"
rc=""
for _ in $(seq 60); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    set +e
    wait "$app_pid"
    rc=$?
    set -e
    break
  fi
  sleep 0.5
done
[[ -n "$rc" ]] || fail "the program did not stop within 30 s of a termination request"
app_pid=""
[[ "$rc" == 0 ]] || fail "the program stopped with exit code $rc"
for leftover in "$data_dir/ormatis.db-journal" "$data_dir/ormatis.db-wal"; do
  [[ ! -s "$leftover" ]] || fail "the database was left open: $leftover remains"
done
pass "stopped cleanly (exit 0)"
echo "desktop smoke: PASS"
