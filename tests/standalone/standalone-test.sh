#!/usr/bin/env bash
# The standalone application on a machine without audio or MIDI devices.
# - Without a display it says so in one line and exits with status 1; --help, --version and
#   --list-presets answer without one, and so does each mistake on the command line, in one line
#   with status 1.
# - Under the test's (virtual) display its window appears, it keeps running, and SIGTERM and SIGINT
#   each end it with status 0, leaving no process behind, its settings saved and nothing of the
#   JACK library's probing on the terminal.
# - Started with --preset, in any case, it plays that preset: the settings written at quit hold its
#   sound, as brulk-render makes it, and its name.
# - On 1366 x 768, 1280 x 720 and 1024 x 600 screens the whole window shows, with room for a title
#   bar, whatever zoom was kept; on a large screen it is drawn at the zoom kept.
# - Under a window manager (openbox) started right before it, from a fresh home folder, on each of
#   those screens, the window is shown whole, title bar and borders included, inside the work area,
#   as large as fits there.
# - A settings file of an earlier version is read as it is; a damaged one never keeps the window
#   from appearing within 5 s: it is moved aside, its intact part kept, fresh settings written.
# - The picture of the window under openbox on the 1366 x 768 screen is written to PICTURE.
#   standalone-test.sh APPLICATION RENDERER PICTURE
set -uo pipefail

application="$1"
renderer="$2"
picture="${3:-}"
screen_picture=""   # in a run of its own, where the screen is pictured while the window shows
fixture="$(dirname "$0")/saved.settings"   # as the first versions wrote it: a sound, a device set-up
home="$(mktemp -d)"
log="$home/output.log"
settings="$home/.config/Brulk Bass.settings"
trap 'rm -rf "$home"' EXIT

fail() {
    echo "FAILED: $*"
    echo "--- application output:"
    cat "$log"
    exit 1
}

# window_line: the window's line in the display's window tree, with its size and place.
window_line() {
    xwininfo -root -tree | grep '"Brulk Bass": ("Brulk Bass"'
}

# managed_window_geometry: under a window manager, once it has framed the window, the window's
# "width height x y" on the screen, its frame's "left right top bottom" and the work area's "x y
# width height"; nothing without a window manager. An unmapped window has no frame.
managed_window_geometry() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' || return 0
    local id frame
    id="$(window_line | awk '{print $1}')"
    for _ in $(seq 50); do
        frame="$(xprop -id "$id" _NET_FRAME_EXTENTS 2> /dev/null | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*$')" && break
        sleep 0.1
    done
    sleep 1
    xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                              /Width:/ {w = $NF} /Height:/ {h = $NF} END {printf "%s %s %s %s ", w, h, x, y}'
    echo "${frame//,/} $(xprop -root _NET_WORKAREA | grep -o '= [0-9]*, [0-9]*, [0-9]*, [0-9]*' | tr -d '=,')"
}

# run_once SIGNAL WINDOW_SECONDS [ARGUMENT...]: starts the application, checks it, stops it with the
# signal. The window's line is kept in $home/window, and under a window manager its geometry in
# $home/frame.
run_once() {
    local signal="$1" seconds="$2"
    shift 2
    HOME="$home" "$application" "$@" > "$log" 2>&1 &
    local pid=$!

    local waited=0
    until xwininfo -root -tree | grep -q '"Brulk Bass"'; do
        kill -0 "$pid" 2> /dev/null || fail "the application ended before showing its window"
        [ "$waited" -lt $((seconds * 10)) ] || { kill -KILL "$pid"; fail "no window within $seconds s"; }
        sleep 0.1
        waited=$((waited + 1))
    done

    sleep 1
    kill -0 "$pid" 2> /dev/null || fail "the application did not keep running"
    window_line > "$home/window"
    managed_window_geometry > "$home/frame"
    [ -z "$screen_picture" ] || import -window root "$screen_picture" || fail "the screen could not be pictured"

    local children
    children="$(pgrep -P "$pid" | tr '\n' ' ')"

    kill "-$signal" "$pid"
    local status=0
    for _ in $(seq 100); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2> /dev/null && { kill -KILL "$pid"; fail "still running 10 s after SIG$signal"; }
    wait "$pid" || status=$?

    [ "$status" -eq 0 ] || fail "exit status $status after SIG$signal"
    ! xwininfo -root -tree | grep -q '"Brulk Bass"' || fail "its window is left after SIG$signal"
    for child in $children; do
        ! kill -0 "$child" 2> /dev/null || fail "process $child it started is left after SIG$signal"
    done
    ! grep -qi jack "$log" || fail "the JACK library's messages are shown"
}

# setting NAME: the value the settings file holds for it.
setting() {
    grep -o "<VALUE name=\"$1\" val=\"[^\"]*\"/>" "$settings" | sed 's/.* val="\(.*\)".*/\1/'
}

# decode_sound TEXT: the bytes of a sound as the settings hold it, in the framework's base64: the
# byte count, a dot, then six bits per character, lowest first, from its own alphabet.
decode_sound() {
    local alphabet='.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'
    local count="${1%%.*}" characters="${1#*.}" value=0 bits=0 i prefix hex
    for ((i = 0; i < ${#characters}; i++)); do
        prefix="${alphabet%%"${characters:i:1}"*}"
        value=$((value | (${#prefix} << bits)))
        bits=$((bits + 6))
        while ((bits >= 8 && count > 0)); do
            printf -v hex '%02x' $((value & 255))
            printf "\\x$hex"
            value=$((value >> 8))
            bits=$((bits - 8))
            count=$((count - 1))
        done
    done
}

# The window on a screen of the given size: run by this script under a virtual display of its own.
#   --window-on WIDTHxHEIGHT ZOOM prints the window's "width height x y", with the zoom kept in the
#     settings and no window manager.
#   --window-managed-on WIDTHxHEIGHT [PICTURE] prints the window's "width height x y", its frame's
#     "left right top bottom" and the work area's "x y width height", under openbox started right
#     before it, from a fresh home folder, and writes the picture of the screen to PICTURE.
if [ "${3:-}" = --window-on ]; then
    mkdir -p "$home/.config"
    printf '<PROPERTIES><VALUE name="zoom" val="%s"/></PROPERTIES>\n' "$5" > "$settings"
    run_once TERM 10
    [ "$(setting zoom)" = "$5" ] || fail "the zoom kept was not $5 after the run"
    sed 's/.*  \([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\) .*/\1 \2 \3 \4/' "$home/window"
    exit 0
fi

if [ "${3:-}" = --window-managed-on ]; then
    screen_picture="${5:-}"
    openbox --sm-disable > "$home/openbox.log" 2>&1 &
    window_manager=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
        kill -0 "$window_manager" 2> /dev/null || { cat "$home/openbox.log" >> "$log"; fail "openbox did not start"; }
        sleep 0.05
    done
    run_once TERM 10
    kill "$window_manager"
    cat "$home/frame"
    exit 0
fi

# Without a display: one that nothing answers, and none named (the framework then tries :0.0, so
# only where nothing answers there either).
displays=(:1999)
xwininfo -display :0.0 -root > /dev/null 2>&1 || displays+=("")
for display in "${displays[@]}"; do
    status=0
    HOME="$home" DISPLAY="$display" timeout 20 "$application" > "$log" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "exit status $status without a display"
    [ "$(wc -l < "$log")" -eq 1 ] && grep -q "^Brulk Bass needs a graphical display: cannot open display '${display:-:0.0}'" "$log" \
        || fail "no one-line message without a display"

    for option in --help --version --list-presets; do
        status=0
        HOME="$home" DISPLAY="$display" timeout 20 "$application" "$option" > "$log" 2>&1 || status=$?
        [ "$status" -eq 0 ] || fail "exit status $status for $option without a display"
    done
    [ "$(wc -l < "$log")" -eq "$(ls "$(dirname "$0")"/../../presets/*.xml | wc -l)" ] || fail "--list-presets does not list every preset"
done
echo "without a display: one line and status 1; --help, --version and --list-presets answered"

# Each mistake: the one line it gets on the terminal, without a display and without a window.
printf 'not a patch\n' > "$home/notes.txt"
mistakes=(
    "--preset wobbel|brulk-bass: no factory preset is called 'wobbel'; the nearest are 'Wobble', 'Saw Bass', 'Wood Pluck' (see --list-presets)"
    "--preset|brulk-bass: --preset needs a value: --preset NAME"
    "--patch $home/missing.xml|brulk-bass: cannot read patch '$home/missing.xml': no such file"
    "--patch $home/notes.txt|brulk-bass: cannot read patch '$home/notes.txt': line 1: syntax error"
    "--preset wobble --patch $home/notes.txt|brulk-bass: one sound at a time: got --preset 'wobble' and --patch '$home/notes.txt'"
    "--zoom 200|brulk-bass: unknown argument '--zoom' (brulk-bass --help lists the options)"
)
for mistake in "${mistakes[@]}"; do
    read -r -a arguments <<< "${mistake%%|*}"
    status=0
    HOME="$home" DISPLAY=:1999 timeout 20 "$application" "${arguments[@]}" > "$home/out" 2> "$log" || status=$?
    [ "$status" -eq 1 ] && [ ! -s "$home/out" ] && [ "$(cat "$log")" = "${mistake#*|}" ] \
        || fail "${mistake%%|*}: status $status, not the one line '${mistake#*|}'"
done
echo "mistakes on the command line: one line each, status 1, without a display"

run_once TERM 10
grep -q 'name="filterState"' "$settings" 2> /dev/null || fail "no saved sound in $settings"
run_once INT 10
echo "SIGTERM and SIGINT: window shown, kept running, exit status 0, settings saved"

# The first preset of each category, named in another case: its sound as brulk-render makes it.
"$application" --list-presets | awk '!seen[$1]++' | sed -E 's/^[^ ]+ +//; s/ {2,}.*//' > "$home/firsts"
[ "$(wc -l < "$home/firsts")" -ge 2 ] || fail "--list-presets names no categories"
while read -r preset; do
    run_once TERM 10 --preset "$(tr '[:upper:][:lower:]' '[:lower:][:upper:]' <<< "$preset")"
    [ "$(setting soundName)" = "$preset" ] && [ "$(setting soundChanged)" = 0 ] || fail "$preset: the settings name another sound"
    decode_sound "$(setting filterState)" > "$home/state"
    "$renderer" --patch "$home/state" --save-patch "$home/played.xml" --quiet || fail "$preset: the sound kept is no state"
    "$renderer" --preset "$preset" --save-patch "$home/preset.xml" --quiet
    cmp -s "$home/played.xml" "$home/preset.xml" || fail "$preset: the sound kept is not the preset's"
done < "$home/firsts"
echo "--preset: each category's first preset played and kept: $(paste -sd, "$home/firsts")"

# Whatever the zoom kept, on a laptop's screen the whole window shows, with 30 pixels or more
# above it for a title bar and in the proportions of the window at 100 % (1400 x 1034); on a
# large screen it is drawn at the zoom kept.
# on_screen WIDTHxHEIGHT MODE [ZOOM]: what the run in that mode prints, in $home/screen.
on_screen() {
    xvfb-run -a -s "-screen 0 ${1}x24 -noreset" bash "$0" "$application" "$renderer" "$2" "$1" "${@:3}" > "$home/screen" \
        || { cat "$home/screen"; fail "the run on a $1 screen failed"; }
}
# in_proportion WIDTH HEIGHT: whether the size is that of the window at 100 %, within rounding.
in_proportion() {
    [ $(($1 * 1034 / 1400 - $2)) -ge -2 ] && [ $(($1 * 1034 / 1400 - $2)) -le 2 ]
}
laptop_screens=(1366x768 1280x720 1024x600)
for screen in "${laptop_screens[@]}"; do
    screen_width="${screen%x*}" screen_height="${screen#*x}"
    on_screen "$screen" --window-on 200
    read -r width height x y < "$home/screen"
    [ "$x" -ge 0 ] && [ $((x + width)) -le "$screen_width" ] && [ "$y" -ge 30 ] && [ $((y + height)) -le "$screen_height" ] \
        || fail "on a $screen screen the window is ${width}x${height} at $x,$y"
    in_proportion "$width" "$height" || fail "on a $screen screen the window is ${width}x${height}, not in its proportions"
    echo "the window on a $screen screen: ${width}x${height} at $x,$y"
done
on_screen 2560x1600 --window-on 125
read -r large_width large_height _ _ < "$home/screen"
[ "$large_width" -eq 1750 ] && [ "$large_height" -eq 1293 ] || fail "at 125 % the window is ${large_width}x${large_height}"
echo "at 125 % on a large screen: ${large_width}x${large_height}"

# Under a window manager that has just started, from a fresh home folder: the frame lies inside the
# work area, and the window fills the work area's height (the default zoom is too large for these
# screens), in its proportions.
for screen in "${laptop_screens[@]}"; do
    shot=()
    [ "$screen" = 1366x768 ] && [ -n "$picture" ] && shot=("$picture")
    on_screen "$screen" --window-managed-on "${shot[@]}"
    read -r width height x y left right top bottom area_x area_y area_width area_height < "$home/screen"
    [ -n "$area_height" ] || fail "on a $screen screen under openbox the window was not framed (${width}x${height} at $x,$y)"
    frame_x=$((x - left)) frame_y=$((y - top)) frame_width=$((width + left + right)) frame_height=$((height + top + bottom))
    [ "$frame_x" -ge "$area_x" ] && [ "$frame_y" -ge "$area_y" ] \
        && [ $((frame_x + frame_width)) -le $((area_x + area_width)) ] && [ $((frame_y + frame_height)) -le $((area_y + area_height)) ] \
        || fail "on a $screen screen under openbox the frame is ${frame_width}x${frame_height} at $frame_x,$frame_y, outside the work area ${area_width}x${area_height} at $area_x,$area_y"
    [ "$frame_height" -ge $((area_height - 2)) ] && in_proportion "$width" "$height" \
        || fail "on a $screen screen under openbox the window is ${width}x${height}, not as large as fits the work area ${area_width}x${area_height}"
    echo "under openbox on a $screen screen: ${width}x${height} at $x,$y in a frame of ${frame_width}x${frame_height} at $frame_x,$frame_y"
done

# An earlier version's file: nothing moved aside, nothing said, nothing rewritten.
rm -rf "$home/.config" && mkdir "$home/.config" && cp "$fixture" "$settings"
run_once TERM 5
cmp -s "$fixture" "$settings" && [ ! -e "$settings.damaged" ] && ! grep -q "settings" "$log" \
    || fail "an earlier version's settings were not read as they are"
echo "an earlier version's settings: read as they are"

sound_value="$(grep -o '<VALUE name="filterState" val="[^"]*"/>' "$fixture")"
setup_value='<VALUE name="audioSetup"><DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Kept Device"/></VALUE>'
# The framework's base64 of a state block whose text is cut off before its root element closes.
cut_sound_value='<VALUE name="filterState" val="62.VMjLgTC....OPEjTA0TQTUjTS4COPEjTA0DHoQVOhXVZrQWYx80X0Q2alYlHfXWXrUWY8HBMv.iKvHxK9.."/>'

# make_damaged CASE: puts the damaged settings in place and prints what of the fixture they keep.
make_damaged() {
    local with_sound=(printf '<PROPERTIES>%s%s</PROPERTIES>' "$sound_value")
    local with_setup=(printf '<PROPERTIES>%s%s</PROPERTIES>' "$setup_value")

    case "$1" in
        "a processing instruction") printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n<?x ?>text</PROPERTIES>\n' > "$settings" ;;
        "nesting far too deep") { printf '<PROPERTIES>'; yes '<a>' | head -n 200000 | tr -d '\n'; } > "$settings" ;;
        "cut off in the middle") head -c 1200 "$fixture" > "$settings" ;;
        "binary junk") head -c 8192 "$application" > "$settings" ;;
        "the framework's binary format, counting 2^31 values") printf 'PROP\377\377\377\177' > "$settings" ;;
        "an empty file") : > "$settings" ;;
        "a huge file") truncate -s 1G "$settings" ;;
        "65000 elements, cut off") { printf '<PROPERTIES>'; yes '<a/>' | head -n 65000 | tr -d '\n'; } > "$settings" ;;
        "invalid UTF-8") sed 's/Kept Device/Kept \xc0\xaf Device/' "$fixture" > "$settings" ;;
        "a device set-up whose text hangs the framework's parser")
            "${with_sound[@]}" '<VALUE name="audioSetup" val="&lt;DEVICESETUP&gt;&lt;?x ?&gt;text&lt;/DEVICESETUP&gt;"/>' > "$settings"
            echo sound ;;
        "a device set-up with an exponent too long for the framework")
            "${with_sound[@]}" '<VALUE name="audioSetup"><DEVICESETUP audioDeviceRate="1e99999999999"/></VALUE>' > "$settings"
            echo sound ;;
        "a sound whose text is cut off") "${with_setup[@]}" "$cut_sound_value" > "$settings"; echo devices ;;
        "a sound of -1 bytes") "${with_setup[@]}" '<VALUE name="filterState" val="-1.AAAA"/>' > "$settings"; echo devices ;;
        "an input muting of 20 digits")
            "${with_sound[@]}" "$setup_value<VALUE name=\"shouldMuteInput\" val=\"99999999999999999999\"/>" > "$settings"
            echo sound and devices ;;
        "a folder") mkdir "$settings" ;;
        "a pipe") mkfifo "$settings" ;;
        "a link to itself") ln -s "$settings" "$settings" ;;
        "a link to a device") ln -s /dev/zero "$settings" ;;
    esac
}

cases=(
    "a processing instruction" "nesting far too deep" "cut off in the middle" "binary junk"
    "the framework's binary format, counting 2^31 values" "an empty file" "a huge file" "65000 elements, cut off"
    "invalid UTF-8" "a device set-up whose text hangs the framework's parser"
    "a device set-up with an exponent too long for the framework" "a sound whose text is cut off"
    "a sound of -1 bytes" "an input muting of 20 digits" "a folder" "a pipe" "a link to itself" "a link to a device"
)

for name in "${cases[@]}"; do
    rm -rf "$home/.config" && mkdir "$home/.config"
    kept="$(make_damaged "$name")"
    inode="$(stat -c %i "$settings")"

    run_once TERM 5
    [ "$(stat -c %i "$settings.damaged" 2> /dev/null)" = "$inode" ] || fail "$name: not moved aside"
    [ -f "$settings" ] && [ ! -L "$settings" ] && grep -q 'name="filterState"' "$settings" \
        || fail "$name: no fresh settings written"
    grep -q "could not be read" "$log" || fail "$name: nothing said about the settings"
    case "$kept" in *sound*) grep -qF "$sound_value" "$settings" || fail "$name: the intact sound was not kept" ;; esac
    case "$kept" in *devices*) grep -q 'audioOutputDeviceName="Kept Device"' "$settings" || fail "$name: the intact devices were not kept" ;; esac
    echo "damaged settings, $name: window shown, set aside${kept:+, kept the $kept}, fresh settings written"
done
