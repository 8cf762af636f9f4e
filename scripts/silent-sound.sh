# Sourced by the test scripts. start_silent_sound starts a silent PulseAudio server (a null
# sink named null, whose monitor records what was "heard") when no sound server answers;
# stop_silent_sound stops it again, and only a server that start_silent_sound started.
vokaru_started_sound=
start_silent_sound() {
    pactl info >/dev/null 2>&1 && return 0
    pulseaudio -D --exit-idle-time=-1 -n \
        --load="module-null-sink sink_name=null" \
        --load=module-native-protocol-unix >/dev/null 2>&1 || true
    for _ in $(seq 50); do
        if pactl info >/dev/null 2>&1; then
            vokaru_started_sound=1
            return 0
        fi
        sleep 0.1
    done
}
stop_silent_sound() {
    if [[ -n "$vokaru_started_sound" ]]; then
        pulseaudio -k 2>/dev/null || true
        vokaru_started_sound=
    fi
}
