#!/usr/bin/env bash
# Drives the built program as a user would, on a virtual X display of its own:
# Open (typing the transcript's path into Qt's own file dialog), Check, Save
# under the proposed name, a search with both arrows, and Exit. It then checks
# from outside what the user would see on disk: the input kept under its
# "_original.txt" name and the saved file byte for byte.
#
#   drive.sh VORLIX [--screenshot PNG] [--case NAME --word TEXT]
#
# --screenshot writes the window as it stands after the Check (976 x 720): the
# picture in the README comes from this run. The transcript is a case of the
# cases folder: NAME.in.txt is opened and NAME.out.txt holds the bytes that
# Save must write. TEXT is searched for; it must stand on at least two lines of
# the cleaned text, so that both arrows have a hit to move to.
#
# Every wait is on a condition (a window, a file, pixels on the screen) with a
# deadline, never a fixed pause. Needs Xvfb, xdotool and ImageMagick.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cases=$(cd "$here/../../cases" && pwd)
vorlix=""
screenshot=""
case_name=speaker-repeat-joined
search_word=SP_

while (($#)); do
  case $1 in
    --screenshot) screenshot=$(realpath -m "$2"); shift 2 ;;
    --case) case_name=$2; shift 2 ;;
    --word) search_word=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) vorlix=$(realpath "$1"); shift ;;
  esac
done
if [ -z "$vorlix" ] || [ ! -x "$vorlix" ]; then
  echo "usage: $0 VORLIX [--screenshot PNG] [--case NAME --word TEXT]" >&2
  exit 2
fi
transcript=$cases/$case_name.in.txt
expect=$cases/$case_name.out.txt
for f in "$transcript" "$expect"; do
  [ -f "$f" ] || { echo "missing case file: $f" >&2; exit 1; }
done
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done

# The window as the form lays it out: header and menu bar heights, and the
# size it opens at.
readonly HEADER=48 MENUBAR=24 TABSTRIP=26 PANEL=41 FOOTER=48 STATUSBAR=22
readonly DESIGN_W=976 DESIGN_H=720

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-e2e.XXXXXX")
xvfb_pid=""
app_pid=""
step="start-up"
failed=0

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  if ((failed)); then echo "kept for inspection: $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  failed=1
  echo "FAIL during $step: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then import -window root "$work/failure.png" 2>/dev/null || true; fi
  if [ -s "$work/vorlix.log" ]; then echo "--- vorlix output:" >&2; cat "$work/vorlix.log" >&2; fi
  exit 1
}

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# wait_until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
wait_until() {
  local deadline=$(($(now_ms) + $1 * 1000)) what=$2
  shift 2
  until "$@"; do
    (($(now_ms) < deadline)) || fail "gave up waiting for $what"
    sleep 0.05
  done
}

alive() {
  kill -0 "$app_pid" 2>/dev/null || fail "vorlix is no longer running"
}

snap() { import -window root "$work/screen.png"; }

# pixels X Y W H: one line "x y r g b" per screen pixel of that rectangle,
# from the last snap.
pixels() {
  convert "$work/screen.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
    awk -v ox="$1" -v oy="$2" -F'[,:() ]+' 'NR > 1 { print $1 + ox, $2 + oy, $3, $4, $5 }'
}

# --- the display and the program ---------------------------------------------

step="starting Xvfb"
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb_pid=$!
display_no=""
read -r -t 20 display_no <"$work/displayfd" || true
[ -n "$display_no" ] || fail "Xvfb gave no display number: $(cat "$work/xvfb.log")"
export DISPLAY=:$display_no

step="starting vorlix"
mkdir -p "$work/transcripts" "$work/runtime" "$work/config"
chmod 700 "$work/runtime"
input=$work/transcripts/$case_name.txt
cp "$transcript" "$input"
# No platform theme, so Qt shows its own file dialog, which xdotool can type
# into; the program itself keeps the platform's dialog for its users.
(cd "$work" && exec env QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME= QT_STYLE_OVERRIDE=Fusion \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  "$vorlix" >"$work/vorlix.log" 2>&1) &
app_pid=$!

find_main_window() { wid=$(xdotool search --onlyvisible --name '^Vorlix$' 2>/dev/null | head -n 1); [ -n "$wid" ]; }
wait_until 20 "the main window" find_main_window
alive
eval "$(xdotool getwindowgeometry --shell "$wid")"
win_x=$X win_y=$Y
if ((WIDTH != DESIGN_W || HEIGHT != DESIGN_H)); then
  fail "the window opened at ${WIDTH}x$HEIGHT, not at its design size ${DESIGN_W}x$DESIGN_H"
fi

# --- the menu bar --------------------------------------------------------------
# The items' widths follow from the font, so their places are read off the
# screen: in the bar's middle rows each item is a cluster of picture and
# caption, the clusters apart by the items' padding.
menu_y=$((win_y + HEADER + MENUBAR / 2))
menu_clusters() {
  pixels "$win_x" $((win_y + HEADER + 3)) 600 $((MENUBAR - 7)) | awk '
    NR == 1 { br = $3; bg = $4; bb = $5 }
    { d = ($3 > br ? $3 - br : br - $3) + ($4 > bg ? $4 - bg : bg - $4) + ($5 > bb ? $5 - bb : bb - $5)
      if (d > 60) ink[$1] = 1
      lum = ($3 * 3 + $4 * 6 + $5) / 10
      if (!($1 in dark) || lum < dark[$1]) dark[$1] = lum }
    END {
      n = 0
      for (x in ink) xs[++n] = x + 0
      # sort the columns
      for (i = 2; i <= n; i++) { v = xs[i]; for (j = i - 1; j >= 1 && xs[j] > v; j--) xs[j + 1] = xs[j]; xs[j + 1] = v }
      start = -1
      for (i = 1; i <= n; i++) {
        x = xs[i]
        if (start >= 0 && x - last > 8) { printf "%d %d %d\n", start, last, m; start = -1 }
        if (start < 0) { start = x; m = 999 }
        if (dark[x] < m) m = dark[x]
        last = x
      }
      if (start >= 0) printf "%d %d %d\n", start, last, m
    }'
}
read_menu() {
  snap
  mapfile -t items < <(menu_clusters)
  ((${#items[@]} == 4))
}
step="finding the menu items"
wait_until 20 "four items in the menu bar" read_menu
declare -A item_x
names=(Exit Open Check Save)
for i in 0 1 2 3; do
  read -r from to _ <<<"${items[$i]}"
  item_x[${names[$i]}]=$(((from + to) / 2))
done

# enabled ITEM: an enabled caption is drawn in black, a disabled one in grey.
enabled() {
  snap
  local line from to darkest
  for line in $(menu_clusters | tr ' ' ,); do
    IFS=, read -r from to darkest <<<"$line"
    if ((from <= item_x[$1] && item_x[$1] <= to)); then ((darkest < 80)); return; fi
  done
  return 1
}
disabled() { ! enabled "$1"; }

click_at() { xdotool mousemove "$1" "$2" click 1; }
# With no window manager a window gets the keyboard only when asked.
focus() { timeout 10 xdotool windowfocus --sync "$1" || fail "window $1 did not take the focus"; }
click_menu() { click_at "${item_x[$1]}" "$menu_y"; }

if enabled Check; then fail "Check can be chosen before anything is open"; fi

# --- Open ------------------------------------------------------------------------

# dialog TITLE-START: the one visible window whose title starts so.
dialog_shown() { dlg=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1); [ -n "$dlg" ]; }
dialog_gone() { ! xdotool search --onlyvisible --name "^$1" >/dev/null 2>&1; }

step="Open"
click_menu Open
wait_until 15 "the open dialog" dialog_shown Open
alive
focus "$dlg"
# The dialog starts with the focus in its name field.
xdotool type --delay 5 "$input"
xdotool key Return
wait_until 15 "the open dialog to close" dialog_gone Open
original=${input%.txt}_original.txt
renamed() { [ -f "$original" ] && [ ! -e "$input" ]; }
wait_until 15 "the input to be renamed to $original" renamed
wait_until 15 "Check to become available" enabled Check
alive
cmp -s "$transcript" "$original" || fail "the renamed input differs from the transcript"

# --- Check -------------------------------------------------------------------------

step="Check"
click_menu Check
wait_until 15 "Save to become available" enabled Save
alive

# The picture for the README: the cleaned text in front, the pointer away from
# the menu so no item is drawn hovered, taken once the screen has settled.
xdotool mousemove $((win_x + DESIGN_W / 2)) $((win_y + HEADER / 2))
settled() {
  # Raw pixels: a PNG file carries its time of writing.
  import -window root -depth 8 "rgb:$work/frame.rgb"
  if [ -f "$work/previous.rgb" ] && cmp -s "$work/frame.rgb" "$work/previous.rgb"; then return 0; fi
  mv "$work/frame.rgb" "$work/previous.rgb"
  return 1
}
wait_until 10 "the screen to settle" settled
snap
convert "$work/screen.png" -crop "${DESIGN_W}x$DESIGN_H+$win_x+$win_y" +repage "$work/window.png"
if [ -n "$screenshot" ]; then
  mkdir -p "$(dirname "$screenshot")"
  cp "$work/window.png" "$screenshot"
fi

# --- Save --------------------------------------------------------------------------

step="Save"
click_menu Save
wait_until 15 "the save dialog" dialog_shown Save
alive
focus "$dlg"
# The dialog proposes the input's name from before the rename; Return takes it.
xdotool key Return
wait_until 15 "the save dialog to close" dialog_gone Save
saved_as_expected() { [ -f "$input" ] && cmp -s "$input" "$expect"; }
if ! (deadline=$(($(now_ms) + 15000)); until saved_as_expected; do
  (($(now_ms) < deadline)) || exit 1
  sleep 0.05
done); then
  echo "--- expected:" >&2; od -c "$expect" >&2
  echo "--- saved as $input:" >&2; if [ -f "$input" ]; then od -c "$input" >&2; else echo "(nothing)" >&2; fi
  fail "the saved file is not what the transcript cleans to"
fi
[ -f "$original" ] || fail "the input's _original.txt file has gone"
alive

# --- Search ------------------------------------------------------------------------
# The search bar's controls have fixed widths in the form; their places along
# its middle row are read off the screen: the name field is the widest white
# run, the two arrows are the blue pictures, and the Search button stands
# between them.
step="search"
bar_y=$((win_y + HEADER + MENUBAR + TABSTRIP + 1 + PANEL / 2))
read_search_bar() {
  snap
  read -r field_x arrow_left arrow_right < <(pixels "$win_x" "$bar_y" 600 1 | awk '
    { white = ($3 == 255 && $4 == 255 && $5 == 255); blue = ($5 > $3 + 80 && $5 > 150) }
    white { if (run == 0) runstart = $1; run++; if (run > best) { best = run; beststart = runstart } next }
    { run = 0 }
    blue { if (n == 0 || $1 - lastblue > 4) { n++; left[n] = $1 } right[n] = $1; lastblue = $1 }
    END { if (best >= 100 && n == 2) print beststart + int(best / 2), int((left[1] + right[1]) / 2), int((left[2] + right[2]) / 2) }')
  [ -n "${arrow_right:-}" ]
}
wait_until 10 "the search bar" read_search_bar

# The selection of a hit is drawn in the highlight colour; its top edge tells
# the line.
memo_top=$((bar_y + PANEL / 2 + 2))
memo_height=$((win_y + DESIGN_H - STATUSBAR - FOOTER - 2 - memo_top))
highlight_top() {
  snap
  # Pixels whose blue stands well above their red, and the box around them.
  local box
  box=$(convert "$work/screen.png" -crop "${DESIGN_W}x$memo_height+$win_x+$memo_top" +repage \
    \( -clone 0 -channel R -separate +channel \) \( -clone 0 -channel B -separate +channel \) \
    -delete 0 -compose Minus_Dst -composite -threshold 31% -format '%@' info: 2>/dev/null)
  [[ $box =~ ^([0-9]+)x[0-9]+\+[0-9]+\+([0-9]+)$ ]] && ((BASH_REMATCH[1] > 0)) &&
    echo $((memo_top + BASH_REMATCH[2]))
}
hit_on_a_line() { hit=$(highlight_top); [ -n "$hit" ]; }
hit_below() { hit=$(highlight_top); [ -n "$hit" ] && ((hit > $1)); }
hit_at() { hit=$(highlight_top); [ "$hit" = "$1" ]; }

focus "$wid"
click_at "$field_x" "$bar_y"
xdotool type --delay 5 "$search_word"
click_at $(((arrow_left + arrow_right) / 2)) "$bar_y"
wait_until 10 "Search to select '$search_word'" hit_on_a_line
first_hit=$hit
alive
click_at "$arrow_right" "$bar_y"
wait_until 10 "the right arrow to select the next '$search_word' lower down" hit_below "$first_hit"
alive
click_at "$arrow_left" "$bar_y"
wait_until 10 "the left arrow to select the first '$search_word' again" hit_at "$first_hit"
alive

# --- Exit --------------------------------------------------------------------------

step="Exit"
click_menu Exit
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_until 15 "vorlix to end" ended
status=0
wait "$app_pid" || status=$?
app_pid=""
((status == 0)) || fail "vorlix ended with status $status"

echo "ok: opened, checked, saved, searched and left; output matches $case_name.out.txt"
