#!/usr/bin/env bash
# The standalone application on a machine without audio or MIDI devices.
# - Without a display it says so in one line and exits with status 1; --help and --version answer
#   without one.
# - Under the test's (virtual) display its window appears, it keeps running, and SIGTERM and SIGINT
#   each end it with status 0, leaving no process behind, its settings saved and nothing of the
#   JACK library's probing on the terminal.
# - A settings file of an earlier version is read as it is; a damaged one never keeps the window
#   from appearing within 5 s: it is moved aside, its intact part kept, fresh settings written.
#   standalone-test.sh APPLICATION
set -uo pipefail

application="$1"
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

# run_once SIGNAL WINDOW_SECONDS: starts the application, checks it, stops it with the signal.
run_once() {
    HOME="$home" "$application" > "$log" 2>&1 &
    local pid=$!

    local waited=0
    until xwininfo -root -tree | grep -q '"Brulk Bass"'; do
        kill -0 "$pid" 2> /dev/null || fail "the application ended before showing its window"
        [ "$waited" -lt $(($2 * 10)) ] || { kill -KILL "$pid"; fail "no window within $2 s"; }
        sleep 0.1
        waited=$((waited + 1))
    done

    sleep 1
    kill -0 "$pid" 2> /dev/null || fail "the application did not keep running"

    local children
    children="$(pgrep -P "$pid" | tr '\n' ' ')"

    kill "-$1" "$pid"
    local status=0
    for _ in $(seq 100); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2> /dev/null && { kill -KILL "$pid"; fail "still running 10 s after SIG$1"; }
    wait "$pid" || status=$?

    [ "$status" -eq 0 ] || fail "exit status $status after SIG$1"
    ! xwininfo -root -tree | grep -q '"Brulk Bass"' || fail "its window is left after SIG$1"
    for child in $children; do
        ! kill -0 "$child" 2> /dev/null || fail "process $child it started is left after SIG$1"
    done
    ! grep -qi jack "$log" || fail "the JACK library's messages are shown"
}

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

    for option in --help --version; do
        status=0
        HOME="$home" DISPLAY="$display" timeout 20 "$application" "$option" > "$log" 2>&1 || status=$?
        [ "$status" -eq 0 ] || fail "exit status $status for $option without a display"
    done
    grep -q "^Brulk Bass [0-9]" "$log" || fail "--version does not say the version"
done
echo "without a display: one line and status 1; --help and --version answered"

run_once TERM 10
grep -q 'name="filterState"' "$settings" 2> /dev/null || fail "no saved sound in $settings"
run_once INT 10
echo "SIGTERM and SIGINT: window shown, kept running, exit status 0, settings saved"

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
