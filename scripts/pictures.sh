#!/usr/bin/env bash
# Makes the README's pictures from real runs of the program:
#
#   docs/images/startup-screen.png   the start-up screen, as the terminal shows it
#   docs/images/progress-line.png    the screen while a listing prints
#   docs/images/listing-page.png     the first page of that listing, from the pdf: printer
#
#   scripts/pictures.sh [BUILD_DIR]     (default build; `make pictures` builds it first)
#
# The program runs in an 80 x 25 tmux pane on a private tmux server. The screens are the
# pane's own text, drawn by tools/screen_picture.cpp; the page is the PDF the program printed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program="$build/tarvelin"
painter="$build/tarvelin_screen_picture"
images="$root/docs/images"
listing_name=RAINFALL.BAS

for tool in tmux pdftoppm iconv perl; do
  command -v "$tool" >/dev/null || { echo "pictures: $tool is not installed (make setup)" >&2; exit 1; }
done
for binary in "$program" "$painter"; do
  [ -x "$binary" ] || { echo "pictures: $binary is not built (make build)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvelin-pictures-XXXXXX")
socket="$work/tmux.socket"
reader_pid=

pane() { env -u TMUX tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
  pane kill-server 2>/dev/null || true
  [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "pictures: $1" >&2
  if pane has-session 2>/dev/null; then
    echo "pictures: the pane shows:" >&2
    pane capture-pane -p >&2
  fi
  exit 1
}

# --- The sample listing -----------------------------------------------------------------------
# A program of 143 numbered lines: box-drawing characters in its REM lines, a few lines
# longer than 132 columns (the printer gets those in two parts) and enough DATA lines that the
# listing is longer than the reader below lets through at first.
# The text is written here in UTF-8 and stored in the PC code page, with DOS line ends.

station_data() {
  local seed=20250 line=1000 gauge=101 prefix suffix month value
  for prefix in NORTH SOUTH EAST WEST UPPER LOWER OLD NEW; do
    for suffix in FIELD BROOK HAVEN MOOR FORD WICK STEAD HOLM GATE MERE LEY; do
      printf '%d DATA "%-12s", "G%d", %4d' "$line" "$prefix$suffix" "$gauge" $(( 200 + gauge * 37 % 900 ))
      for month in $(seq 12); do
        # A fixed sequence (Park and Miller's generator), so each run draws the same listing.
        seed=$(( seed * 16807 % 2147483647 ))
        value=$(( 40 + seed % 1160 ))
        [ "$month" -ge 5 ] && [ "$month" -le 8 ] && value=$(( value / 2 ))
        printf ', %2d.%02d' $(( value / 100 )) $(( value % 100 ))
      done
      printf '\n'
      line=$(( line + 10 ))
      gauge=$(( gauge + 1 ))
    done
  done
}

make_listing() {
  {
    cat <<'EOF'
10 REM ╔══════════════════════════════════════════════════════════════╗
20 REM ║  RAINFALL.BAS   the year's rainfall at the valley stations   ║
30 REM ║  one DATA line per station: name, gauge, height in feet and  ║
40 REM ║  the rain of each month in inches                            ║
50 REM ╚══════════════════════════════════════════════════════════════╝
60 DEFINT I-N
70 DIM STATION$(88), GAUGE$(88), HEIGHT(88), RAIN(88, 12), TOTAL(88), WETTEST(88)
80 DIM MONTH$(12), MEAN(12)
90 READ STATIONS
100 FOR M = 1 TO 12: READ MONTH$(M): NEXT M
110 DATA 88
120 DATA JAN, FEB, MAR, APR, MAY, JUN, JUL, AUG, SEP, OCT, NOV, DEC
130 REM ──────────────────────────── read the stations ────────────────────────────
140 FOR I = 1 TO STATIONS
150   READ STATION$(I), GAUGE$(I), HEIGHT(I)
160   WETTEST(I) = 1
170   FOR M = 1 TO 12
180     READ RAIN(I, M)
190     TOTAL(I) = TOTAL(I) + RAIN(I, M)
200     MEAN(M) = MEAN(M) + RAIN(I, M) / STATIONS
210     IF RAIN(I, M) > RAIN(I, WETTEST(I)) THEN WETTEST(I) = M
220   NEXT M
230   VALLEY = VALLEY + TOTAL(I)
240 NEXT I
250 REM ──────────────────────────── the table ────────────────────────────────────
260 LPRINT "VALLEY RAINFALL IN INCHES, BY STATION AND MONTH, WITH THE YEAR'S TOTAL, THE WETTEST MONTH AND THE STATION'S SHARE OF THE VALLEY'S RAIN"
270 LPRINT
280 LPRINT "STATION      GAUGE HEIGHT   JAN   FEB   MAR   APR   MAY   JUN   JUL   AUG   SEP   OCT   NOV   DEC    YEAR  WETTEST  SHARE"
290 LPRINT STRING$(132, "-")
300 FOR I = 1 TO STATIONS
310   LPRINT USING "\          \ \  \  #####"; STATION$(I); GAUGE$(I); HEIGHT(I);
320   FOR M = 1 TO 12: LPRINT USING " ##.##"; RAIN(I, M);: NEXT M
330   LPRINT USING "  ###.##"; TOTAL(I);
340   LPRINT "   "; MONTH$(WETTEST(I));
350   LPRINT USING "   ##.#%"; 100 * TOTAL(I) / VALLEY
360 NEXT I
370 REM ──────────────────────────── the valley's means ───────────────────────────
380 LPRINT STRING$(132, "=")
390 LPRINT "VALLEY MEAN             ";
400 FOR M = 1 TO 12: LPRINT USING " ##.##"; MEAN(M);: NEXT M
410 LPRINT USING "  ###.##"; VALLEY / STATIONS
420 LPRINT
430 REM ──────────────────────────── the months as bars ───────────────────────────
440 REM    JAN │████████████████  3.12
450 REM    FEB │███████████  2.20
460 FOR M = 1 TO 12
470   LPRINT MONTH$(M); " "; STRING$(INT(MEAN(M) * 8 + .5), "*"); USING " ##.##"; MEAN(M)
480 NEXT M
490 REM ──────────────────────────── the wet stations ─────────────────────────────
500 REM A station whose year is more than half as wet again as the valley's mean is named on the screen as well, so the reader of the table knows which gauges to look at first.
510 FOR I = 1 TO STATIONS
520   IF TOTAL(I) > 1.5 * VALLEY / STATIONS THEN PRINT STATION$(I); " ("; GAUGE$(I); ") HAD "; TOTAL(I); " INCHES, MORE THAN HALF AGAIN THE VALLEY'S MEAN"
530 NEXT I
540 LPRINT CHR$(12);
550 END
EOF
    station_data
  } | iconv -f UTF-8 -t CP437 | sed 's/$/\r/' > "$work/$listing_name"
}

# --- The program in the pane ------------------------------------------------------------------

# The last capture of the pane, in $work/capture.txt, once the condition holds for it (up to
# 20 seconds). The picture is drawn from that same capture, so it shows what was waited for.
capture_when() {
  for _ in $(seq 1000); do
    pane capture-pane -p > "$work/capture.txt"
    "$@" && return 0
    sleep 0.02
  done
  fail "the pane never showed what '$*' waits for"
}

# The start-up screen, complete, with the prompt still waiting for its answer.
fresh_prompt() {
  grep -qx '  Enter filename of file to list (press ENTER to exit):' "$work/capture.txt" &&
    ! grep -qF 'Printing line #' "$work/capture.txt"
}

progress_line() { grep -qE '^ {14}Printing line # *[0-9]+' "$work/capture.txt"; }

a_pdf_and_fresh_prompt() { [ -n "$(ls "$work/pdf")" ] && fresh_prompt; }

# Runs the program in a fresh session; it writes its exit status to $work/status when it ends.
start_program() {
  rm -f "$work/status"
  pane new-session -d -x 80 -y 25 -e LC_ALL=C.UTF-8 -c "$work" \
    "'$program' --quiet --printer '$1'; echo \$? > '$work/status'"
}

wait_for_end() {
  for _ in $(seq 1000); do
    [ -s "$work/status" ] && break
    sleep 0.02
  done
  [ -s "$work/status" ] || fail "the program did not end"
  [ "$(cat "$work/status")" = 0 ] || fail "the program ended with status $(cat "$work/status")"
}

# Draws the last capture, with the cursor where the pane shows one.
paint() {
  local column row shown cursor=
  read -r column row shown < <(pane display-message -p '#{cursor_x} #{cursor_y} #{cursor_flag}')
  [ "$shown" = 1 ] && cursor="$column,$row"
  "$painter" ${cursor:+--cursor "$cursor"} "$work/capture.txt" "$1"
}

# The printer is a FIFO whose reader holds the listing back, so that the screen can be caught
# while the listing prints. The program hands its printer bytes on 4 KB at a time, and the
# reader makes the pipe as small as the kernel allows (one 4 KB page, F_SETPIPE_SZ), so the
# pipe holds one block and the program waits with the next. The reader waits a moment before
# it takes the first block; when the program goes on, a frame is due, and the terminal shows
# the progress line. The reader takes nothing more until it is told to go on, so the program
# soon waits again, in the middle of the listing (which is longer than three blocks), and the
# screen stays as it is while it is captured.
start_reader() {
  perl -e '
    my ($fifo, $out, $ready, $go) = @ARGV;
    my $F_SETPIPE_SZ = 1031;
    my $page = 4096;
    open(my $in, "<:raw", $fifo) or die "reader: $fifo: $!\n";
    fcntl($in, $F_SETPIPE_SZ, $page) or die "reader: cannot make the pipe small: $!\n";
    open(my $to, ">:raw", $out) or die "reader: $out: $!\n";
    open(my $flag, ">", $ready) or die; close($flag);
    my $readable = "";
    vec($readable, fileno($in), 1) = 1;
    select($readable, undef, undef, undef);
    select(undef, undef, undef, 0.5);
    for (my $taken = 0; $taken < $page;) {
      my $n = sysread($in, my $bytes, $page - $taken) or exit 0;
      syswrite($to, $bytes);
      $taken += $n;
    }
    select(undef, undef, undef, 0.02) until -e $go;
    while (sysread($in, my $bytes, 65536)) { syswrite($to, $bytes); }
  ' "$work/lpt1" "$work/lpt1.prn" "$work/reader.ready" "$work/reader.go" &
  reader_pid=$!
}

make_listing
lines=$(wc -l < "$work/$listing_name")
[ "$lines" -ge 80 ] && [ "$lines" -le 150 ] || fail "the sample listing has $lines lines"
mkdir -p "$images" "$work/pdf"

# The first run prints on the held-back FIFO: the start-up screen, then the progress line.
mkfifo "$work/lpt1"
start_reader
start_program "$work/lpt1"
capture_when fresh_prompt
paint "$work/startup-screen.png"
for _ in $(seq 1000); do [ -e "$work/reader.ready" ] && break; sleep 0.02; done
[ -e "$work/reader.ready" ] || fail "the printer's reader did not start"
pane send-keys -l "$listing_name"
pane send-keys Enter
capture_when progress_line
paint "$work/progress-line.png"
touch "$work/reader.go"
capture_when fresh_prompt
pane send-keys Enter
wait_for_end
wait "$reader_pid" || fail "the printer's reader failed"
reader_pid=
[ "$(head -c 1 "$work/lpt1.prn" | od -An -tx1 | tr -d ' ')" = 0f ] &&
  [ "$(tail -c 1 "$work/lpt1.prn" | od -An -tx1 | tr -d ' ')" = 0c ] ||
  fail "the FIFO did not get the whole listing"

# The second run prints the same listing on the PDF printer.
start_program "pdf:$work/pdf"
capture_when fresh_prompt
pane send-keys -l "$listing_name"
pane send-keys Enter
# The PDF file appears when the listing has ended; the prompt then waits again.
capture_when a_pdf_and_fresh_prompt
pane send-keys Enter
wait_for_end
pdfs=("$work"/pdf/*.pdf)
[ "${#pdfs[@]}" = 1 ] && [ -s "${pdfs[0]}" ] || fail "the PDF printer wrote no single PDF"
pdftoppm -png -r 100 -f 1 -l 1 -singlefile "${pdfs[0]}" "$work/listing-page"

cp "$work/startup-screen.png" "$work/progress-line.png" "$work/listing-page.png" "$images/"
echo "pictures: wrote docs/images/startup-screen.png, progress-line.png and listing-page.png"
