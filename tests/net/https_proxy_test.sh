#!/bin/bash
# The score service as an operator runs it: nginx on loopback with the shipped site file,
# terminating TLS with certificates from a throw-away authority, in front of the reference
# server that trusts it as a proxy.
#
# - The game's HTTP client (HTTPS_CLIENT_TESTS, a gtest binary) submits through nginx with
#   a certificate for the right name and hears its place; with one for another name, an
#   expired one and a self-signed one it fails, and the server stores nothing of those, nor
#   does nginx log a request from them.
# - The rate limit behind the proxy counts each player's address: two players (two
#   loopback addresses) through nginx are limited apart; a client writing
#   X-Forwarded-For itself straight to the server is limited by its own address.
# - Only TLS 1.2 and 1.3 are spoken, HSTS is sent, and nothing outside /chimebox/ is served.
#
# The test authority reaches the client through a trust store made by update-ca-certificates
# in a folder of the test's own, named by SSL_CERT_FILE: the machine's store is not touched.
#
#   https_proxy_test.sh SCORE_SERVER HTTPS_CLIENT_TESTS SITE_FILE
set -u
score_server=$1
client_tests=$2
site=$3
. "$(dirname "$0")/tls_front.sh"
. "$(dirname "$0")/score_server_process.sh"

dir=$(mktemp -d)
server_pid=
cleanup() {
  stop_nginx_fronts
  stop_score_server_process
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
die() { echo "FAIL: $*" >&2; exit 1; }

for tool in nginx openssl update-ca-certificates curl sqlite3; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/deps.sh)"
done

pki=$dir/pki
mkdir -p "$pki"
make_test_ca "$pki" &&
  make_cert "$pki" good "DNS:localhost,IP:127.0.0.1" &&
  make_cert "$pki" wrong_name "DNS:scores.elsewhere.test" &&
  make_cert "$pki" expired "DNS:localhost,IP:127.0.0.1" 20200101000000Z 20200201000000Z &&
  make_self_signed "$pki" self_signed "DNS:localhost,IP:127.0.0.1" ||
  die "the certificates could not be made: $(cat "$pki/openssl.log")"
make_trust_store "$pki" || die "update-ca-certificates did not make the store: $(cat "$pki/trust/update.log")"
export SSL_CERT_FILE=$pki/trust/certs/ca-certificates.crt

# Two submissions a minute from one player, and nginx (on 127.0.0.1) is the trusted proxy.
start_score_server_process "$dir/server.out" "$score_server" --listen 127.0.0.1:0 \
  --db "$dir/scores.db" --max-per-minute 2 --trusted-proxy 127.0.0.1 || exit 1

declare -A port
for cert in good wrong_name expired self_signed; do
  started=0
  for _ in 1 2 3; do
    port[$cert]=$(free_port)
    if start_nginx_front "$dir/nginx-$cert" "$site" "${port[$cert]}" "$pki/$cert.crt" \
         "$pki/$cert.key" "$server_port"; then started=1; break; fi
  done
  [ "$started" = 1 ] || die "nginx did not start with the $cert certificate"
done

CHIMEBOX_TEST_HTTPS_GOOD="https://localhost:${port[good]}" \
CHIMEBOX_TEST_HTTPS_GOOD_BY_ADDRESS="https://127.0.0.1:${port[good]}" \
CHIMEBOX_TEST_HTTPS_WRONG_NAME="https://localhost:${port[wrong_name]}" \
CHIMEBOX_TEST_HTTPS_EXPIRED="https://localhost:${port[expired]}" \
CHIMEBOX_TEST_HTTPS_SELF_SIGNED="https://localhost:${port[self_signed]}" \
  "$client_tests" || fail "the client over https"

# What any client sees of the site: TLS 1.2 and 1.3 only, HSTS, nothing but /chimebox/.
good=https://localhost:${port[good]}
curl_as() {  # ADDRESS URL [curl options...]: the status code, from that loopback address
  local from=$1 url=$2
  shift 2
  curl -s -o /dev/null -w "%{http_code}" --cacert "$SSL_CERT_FILE" --interface "$from" --max-time 10 "$@" "$url"
}
headers=$(curl -s -D - -o /dev/null --cacert "$SSL_CERT_FILE" --max-time 10 "$good/chimebox/")
grep -qi '^strict-transport-security: max-age=[1-9]' <<<"$headers" || fail "no HSTS header: $headers"
[ "$(curl_as 127.0.0.1 "$good/")" = 404 ] || fail "the site serves /"
[ "$(curl_as 127.0.0.1 "$good/index.html")" = 404 ] || fail "the site serves /index.html"
[ "$(curl_as 127.0.0.1 "$good/chimebox/top10.json")" = 200 ] || fail "the ranking is not served"
for version in tlsv1.2 tlsv1.3; do
  [ "$(curl_as 127.0.0.1 "$good/chimebox/" --"$version" --tls-max "${version#tlsv}")" = 200 ] ||
    fail "TLS ${version#tlsv} is refused"
done
[ "$(curl_as 127.0.0.1 "$good/chimebox/" --tlsv1.1 --tls-max 1.1 --ciphers 'DEFAULT@SECLEVEL=0')" = 000 ] ||
  fail "TLS 1.1 is spoken"

# Each player is limited by their own address: two from one, a third refused, while the
# other player still gets through.
submit() { curl_as "$1" "$good/chimebox/top1.php?first_name=$2&last_name=L&addr=A&country=C&score=$3"; }
statuses=
for i in 1 2 3; do statuses+="$(submit 127.0.0.2 Two "$i") "; done
for i in 1 2 3; do statuses+="$(submit 127.0.0.3 Three "$i") "; done
[ "$statuses" = "200 200 429 200 200 429 " ] ||
  fail "two players through the proxy were not limited apart: $statuses"

# Straight to the server from a peer it does not trust, the header changes nothing.
direct=http://127.0.0.1:$server_port
statuses=
for i in 1 2 3; do
  statuses+="$(curl_as 127.0.0.4 "$direct/chimebox/top1.php?first_name=Four&last_name=L&addr=A&country=C&score=$i" \
    -H "X-Forwarded-For: 198.51.100.$i") "
done
[ "$statuses" = "200 200 429 " ] || fail "a client's own X-Forwarded-For was believed: $statuses"

stop_score_server_process
stop_nginx_fronts  # which writes out the logs' buffers
for cert in wrong_name expired self_signed; do
  [ ! -s "$dir/nginx-$cert/chimebox-scores.access.log" ] ||
    fail "nginx with the $cert certificate logged requests: $(cat "$dir/nginx-$cert/chimebox-scores.access.log")"
done
# The log keeps the path, never the player's details in the query.
log=$dir/nginx-good/chimebox-scores.access.log
grep -q 'GET /chimebox/top1.php HTTP/1.1" 200' "$log" || fail "nginx did not log the submission: $(cat "$log")"
! grep -q 'Main' "$log" || fail "nginx logged a player's address: $(cat "$log")"

stored=$(sqlite3 "$dir/scores.db" "SELECT first_name, score FROM scores ORDER BY first_name, score;" | tr '\n' ' ')
[ "$stored" = "Four|1 Four|2 Good|400 Good|500 Three|1 Three|2 Two|1 Two|2 " ] ||
  fail "the server holds [$stored]"

[ "$failures" = 0 ] || exit 1
echo PASS
