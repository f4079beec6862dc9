#!/usr/bin/env bash
# Starts (start) or stops (stop) the private PostgreSQL cluster a test run uses, in FOLDER (the
# build folder's pg/), listening on a Unix socket in that folder only. The server refuses to run
# as root: run by root, the cluster belongs to the postgres user the Debian package makes, and
# lives in a folder of /tmp that user can reach (the build folder may sit below a folder only root
# may enter, as mktemp makes them); FOLDER is then a link to it.
# Usage: pg_cluster.sh start|stop FOLDER
set -euo pipefail

action=${1:?start or stop}
folder=${2:?the cluster folder}
user=quorvane

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
  echo "PostgreSQL (the Debian package postgresql) is not installed: the server tests are skipped."
  exit 0
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop() {
  local real
  real=$(readlink -f "$folder" 2>/dev/null || echo "$folder")
  if [ -f "$real/data/postmaster.pid" ]; then
    (cd "$real" && as_owner "$bin/pg_ctl" -D "$real/data" -m fast -w -t 60 stop) || true
  fi
  if [ -L "$folder" ]; then
    rm -rf "$real" "$folder"
  fi
}

case "$action" in
  start)
    stop  # what a killed run left
    rm -rf "$folder"
    if [ "$(id -u)" -eq 0 ]; then
      real=$(mktemp -d /tmp/quorvane-pg.XXXXXX)
      chmod 755 "$real"
      chown postgres: "$real"
      mkdir -p "$(dirname "$folder")"
      ln -s "$real" "$folder"
      folder=$real
    else
      mkdir -p "$folder"
    fi
    cd "$folder"
    if ! as_owner "$bin/initdb" -D "$folder/data" -U "$user" -A trust -E UTF8 --locale=C \
      --no-sync >"$folder/initdb.log" 2>&1; then
      cat "$folder/initdb.log" >&2
      exit 1
    fi
    # Only the socket in the folder: no TCP port that another run or a real server could hold.
    if ! as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
      -o "-k '$folder' -c listen_addresses='' -c fsync=off -c synchronous_commit=off \
          -c full_page_writes=off -c max_connections=60" start; then
      cat "$folder/server.log" >&2 || true
      exit 1
    fi
    echo "PostgreSQL cluster running on the socket in $folder (user $user)."
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start|stop FOLDER" >&2
    exit 2
    ;;
esac
