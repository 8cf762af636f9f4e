# Sourced by the Windows test scripts: start_silent_sink DIR starts a PulseAudio server of
# the run's own in DIR with one silent sink ("null"), makes it the default sink and its
# monitor the default source (what Windows programs under Wine record), and exports
# PULSE_SERVER for Wine. stop_silent_sink ends it.
start_silent_sink() {
    local dir="$1"
    silent_sink_dir="$dir"
    HOME="$dir" XDG_RUNTIME_DIR="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --load="module-null-sink sink_name=null" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
        >"$dir/pulseaudio.log" 2>&1 &
    silent_sink_pid=$!
    export PULSE_SERVER="unix:$dir/native"
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    pactl set-default-sink null && pactl set-default-source null.monitor \
        || { cat "$dir/pulseaudio.log" >&2; return 1; }
}

stop_silent_sink() {
    [[ -n "${silent_sink_pid:-}" ]] && kill "$silent_sink_pid" 2>/dev/null || true
    wait "${silent_sink_pid:-}" 2>/dev/null || true
}
