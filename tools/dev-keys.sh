#!/usr/bin/env bash
# Makes the local test CA, the loopback server certificate and the update signing key pair
# under the given folder, unless they are already there, and prints the folder.
#   ca.pem ca.key            test CA (trusted by test and demo builds only)
#   server.pem server.key    certificate for 127.0.0.1 and localhost
#   update-signing.pem       Ed25519 private key that signs update files
#   update-public.b64        its public key: Base64 of the 32 raw bytes
# The default folder, ${XDG_CACHE_HOME:-$HOME/.cache}/rewrite-client/keys, lies outside the
# checkout (configuring never writes into the source tree) and serves every checkout.
set -euo pipefail
dir=${1:-"${XDG_CACHE_HOME:-$HOME/.cache}/rewrite-client/keys"}
mkdir -p "$dir"
cd "$dir"
# Several checkouts share the folder: one maker at a time, the others wait and reuse its keys.
exec 9>"$dir/.lock"
flock 9

if [ ! -s ca.pem ] || [ ! -s server.pem ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -sha256 \
    -keyout ca.key -out ca.pem -subj "/CN=Rewrite Client Local Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' > server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 -sha256 \
    -extfile server.ext -out server.pem 2>/dev/null
  rm -f server.csr server.ext
fi

if [ ! -s update-signing.pem ]; then
  openssl genpkey -algorithm ed25519 -out update-signing.pem
fi
openssl pkey -in update-signing.pem -pubout -outform DER | tail -c 32 | base64 -w0 > update-public.b64
echo "$dir"
