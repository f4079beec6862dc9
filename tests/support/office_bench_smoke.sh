#!/usr/bin/env bash
# Two clients of the office bench for three seconds on the test run's cluster, in a database of
# their own: every operation without error and nothing the clients saved missing at the end.
# Usage: office_bench_smoke.sh BENCH CLUSTER_FOLDER
set -euo pipefail

bench=${1:?the quorvane-bench executable}
folder=${2:?the cluster folder}
database=qv_office_smoke_$$
admin="host=$folder dbname=postgres user=quorvane"

psql "$admin" -qX -c "create database $database"
trap 'psql "$admin" -qX -c "drop database if exists $database with (force)" || true' EXIT
output=$("$bench" office --clients 2 --seconds 3 --persons 60 --hot 10 \
  --server "host=$folder dbname=$database user=quorvane")
echo "$output"
grep -qx 'errors: 0' <<<"$output"
grep -qx 'lost: 0' <<<"$output"
grep -q '^operations: [1-9]' <<<"$output"
