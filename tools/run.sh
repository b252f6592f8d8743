#!/usr/bin/env bash
# Installs what is missing, builds the release build, writes the data folder beside the
# executable, starts the local stand-in of the online service and then the program, which
# finds the stand-in through QUARVELIND_SERVICE. The stand-in stops when the program ends.
#
# The stand-in keeps its data in $XDG_DATA_HOME/quarvelind/ (~/.local/share/quarvelind/).
# It listens on 127.0.0.1:80 where this user may bind that port, else on 127.0.0.1:8047.
# A port already answered by a stand-in (or the service itself) is used as it is.
#
# For scripts and tests: QX_RUN_PROGRAM and QX_RUN_SERVICE, when both are set, name the
# program and the stand-in to start in place of the release build's (nothing is installed
# or built then); QX_SERVICE_PORTS lists the ports to try in order (default "80 8047").
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ -n "${QX_RUN_PROGRAM:-}" ] && [ -n "${QX_RUN_SERVICE:-}" ]; then
    program="$QX_RUN_PROGRAM"
    service="$QX_RUN_SERVICE"
else
    "$root/tools/install-deps.sh"
    build="$root/build/release"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF
    cmake --build "$build" --parallel
    cmake --build "$build" --target content
    program="$build/bin/quarvelind"
    service="$build/service/quarvelind-service"
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}/quarvelind"
mkdir -p "$data"
chmod 700 "$data"
log="$data/service.log"

# Exit statuses of the stand-in that say why it could not listen.
readonly not_permitted=3 in_use=4

# True when a version check on the port gets the service's answer ("1" and a line feed).
answers_version_check() {
    local reply
    reply="$(timeout 3 bash -c '
        exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 1
        printf "GET /cgi-bin/quarvelind2.cgi?action=1&data=106 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" >&3
        cat <&3' probe "$1" 2>/dev/null)" || return 1
    [[ "$reply" == "HTTP/1."?" 200"* ]] || return 1
    local body="${reply#*$'\r\n\r\n'}"
    [[ "$body" == 1$'\n'* ]]
}

service_pid=""
stop_service() {
    if [ -n "$service_pid" ] && kill -0 "$service_pid" 2>/dev/null; then
        kill -TERM "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
    service_pid=""
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts the stand-in on the port and waits until it answers a version check. Returns 0
# once it answers, else the stand-in's exit status (1 when it started but never answered).
start_service() {
    local port="$1"
    "$service" --port "$port" --database "$data/service.db" --log "$log" &
    service_pid=$!
    local tries
    for ((tries = 0; tries < 150; tries++)); do
        if ! kill -0 "$service_pid" 2>/dev/null; then
            local status=0
            wait "$service_pid" || status=$?
            service_pid=""
            return "$status"
        fi
        if answers_version_check "$port" && kill -0 "$service_pid" 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    stop_service
    return 1
}

chosen=""
for port in ${QX_SERVICE_PORTS:-80 8047}; do
    status=0
    start_service "$port" || status=$?
    if [ "$status" -eq 0 ]; then
        chosen="$port"
        echo "The service stand-in answers on 127.0.0.1:$port (log: $log)."
        break
    fi
    if [ "$status" -eq "$not_permitted" ]; then
        continue
    fi
    if [ "$status" -eq "$in_use" ]; then
        if answers_version_check "$port"; then
            chosen="$port"
            echo "A service already answers on 127.0.0.1:$port; using it."
            break
        fi
        echo "run.sh: port $port is held by something that does not answer a version check; free the port and try again." >&2
        exit 1
    fi
    echo "run.sh: the service stand-in did not start on port $port (status $status, log: $log)." >&2
    exit 1
done
if [ -z "$chosen" ]; then
    echo "run.sh: the service stand-in may bind none of the ports ${QX_SERVICE_PORTS:-80 8047}." >&2
    exit 1
fi

cd "$(dirname "$program")"
status=0
QUARVELIND_SERVICE="127.0.0.1:$chosen" "./$(basename "$program")" || status=$?
exit "$status"
