# shellcheck shell=bash
# Sourced by the https test and the load benchmark: a throw-away certificate authority and
# the certificates it signs, a trust store made from it as an operator makes one, and nginx
# on loopback with the shipped site file in front of a score server.
#
#   make_test_ca DIR                      DIR/ca.crt, DIR/ca.key
#   make_cert DIR NAME SAN [FROM UNTIL]   DIR/NAME.crt and .key signed by the CA
#                                         (FROM, UNTIL: YYYYMMDDHHMMSSZ; default two days)
#   make_self_signed DIR NAME SAN         DIR/NAME.crt and .key signed by themselves
#   make_trust_store DIR                  DIR/trust/certs/ca-certificates.crt: the system's
#                                         authorities and the test CA, by update-ca-certificates
#   start_nginx_front DIR SITE PORT CERT KEY UPSTREAM_PORT [WORKERS]
#                                         nginx on 127.0.0.1:PORT, its files in DIR (one
#                                         folder each); 1 when it did not start
#   stop_nginx_fronts                     stops every one started
#   free_port                             a loopback port nothing listens on now

make_test_ca() {
  local dir=$1
  mkdir -p "$dir/newcerts" && : >"$dir/index.txt" && echo 1000 >"$dir/serial" || return 1
  cat >"$dir/ca.cnf" <<CNF
[ca]
default_ca = test_ca
[test_ca]
dir = $dir
database = \$dir/index.txt
new_certs_dir = \$dir/newcerts
certificate = \$dir/ca.crt
private_key = \$dir/ca.key
serial = \$dir/serial
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[any]
commonName = supplied
CNF
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
    -keyout "$dir/ca.key" -out "$dir/ca.crt" -subj "/CN=Chimebox test CA $$" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    2>"$dir/openssl.log"
}

make_cert() {
  local dir=$1 name=$2 san=$3
  local from=${4:-$(date -u -d '-1 hour' +%Y%m%d%H%M%SZ)} until=${5:-$(date -u -d '+2 days' +%Y%m%d%H%M%SZ)}
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$dir/$name.key" \
    -out "$dir/$name.csr" -subj "/CN=$name" -addext "subjectAltName=$san" \
    -addext extendedKeyUsage=serverAuth 2>>"$dir/openssl.log" &&
  openssl ca -batch -config "$dir/ca.cnf" -notext -startdate "$from" -enddate "$until" \
    -in "$dir/$name.csr" -out "$dir/$name.crt" 2>>"$dir/openssl.log"
}

make_self_signed() {
  local dir=$1 name=$2 san=$3
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
    -keyout "$dir/$name.key" -out "$dir/$name.crt" -subj "/CN=$name" \
    -addext "subjectAltName=$san" 2>>"$dir/openssl.log"
}

# The operator's way: the authority's certificate into the local certificates folder,
# then update-ca-certificates, here pointed at folders of the test's own so that the
# machine's store is left alone.
make_trust_store() {
  local dir=$1 store=$1/trust
  mkdir -p "$store/local" "$store/certs" "$store/hooks" || return 1
  cp "$dir/ca.crt" "$store/local/chimebox-test-ca.crt"
  if [ -s /etc/ca-certificates.conf ]; then cp /etc/ca-certificates.conf "$store/ca-certificates.conf"
  else : >"$store/ca-certificates.conf"; fi
  update-ca-certificates --fresh --certsconf "$store/ca-certificates.conf" \
    --localcertsdir "$store/local" --etccertsdir "$store/certs" --hooksdir "$store/hooks" \
    >"$store/update.log" 2>&1 &&
  grep -q "$(sed -n 2p "$dir/ca.crt")" "$store/certs/ca-certificates.crt"
}

free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

nginx_pids=()
start_nginx_front() {
  local dir=$1 site=$2 port=$3 cert=$4 key=$5 upstream=$6 workers=${7:-1}
  mkdir -p "$dir/temp" || return 1
  # The shipped site, with only what differs here changed: the address, the certificate,
  # the server's port and where the logs go.
  sed -e "s|^\( *listen \)443 ssl;|\1127.0.0.1:$port ssl;|" \
      -e '/listen \[::\]:443/d' \
      -e "s|^\( *ssl_certificate \).*;|\1$cert;|" \
      -e "s|^\( *ssl_certificate_key \).*;|\1$key;|" \
      -e "s|^\( *server \)127.0.0.1:8765;|\1127.0.0.1:$upstream;|" \
      -e "s|/var/log/nginx/|$dir/|" \
      "$site" >"$dir/site.conf"
  grep -q "127.0.0.1:$port ssl" "$dir/site.conf" && grep -q "127.0.0.1:$upstream;" "$dir/site.conf" &&
    grep -q "$cert;" "$dir/site.conf" || { echo "the site file changed its shape" >&2; return 1; }
  local user=
  [ "$(id -u)" = 0 ] && user="user root root;"
  cat >"$dir/nginx.conf" <<CONF
$user
worker_processes $workers;
worker_rlimit_nofile 8192;
pid $dir/nginx.pid;
error_log $dir/nginx-error.log;
events { worker_connections 4096; }
http {
  client_body_temp_path $dir/temp/body;
  proxy_temp_path $dir/temp/proxy;
  fastcgi_temp_path $dir/temp/fastcgi;
  uwsgi_temp_path $dir/temp/uwsgi;
  scgi_temp_path $dir/temp/scgi;
  access_log off;
  include $dir/site.conf;
}
CONF
  nginx -e "$dir/nginx-error.log" -p "$dir" -c "$dir/nginx.conf" -g 'daemon off;' \
    >"$dir/nginx.out" 2>&1 &
  local pid=$! _
  nginx_pids+=("$pid")
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$dir/nginx.out" "$dir/nginx-error.log" >&2 2>/dev/null
  return 1
}

# A graceful shutdown, which writes out the buffered logs.
stop_nginx_fronts() {
  local pid
  for pid in "${nginx_pids[@]}"; do kill -QUIT "$pid" 2>/dev/null; done
  for pid in "${nginx_pids[@]}"; do wait "$pid" 2>/dev/null; done
  nginx_pids=()
}
