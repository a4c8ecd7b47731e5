#!/usr/bin/env bash
# make_update_vectors.sh MATERIAL_HEX OUT_DIR: writes the update-information test vectors made
# by the openssl command, for the tests of every decryption back end (the Windows build cannot
# run openssl inside its test programs, so the build machine makes them):
#   key.hex             the AES-128 key: MD5 of the material, then MD5 of that digest XORed
#                       into 64 bytes of 0x36
#   information.txt/.bin   five key=value lines, and the same encrypted
#   full.txt/.bin          8176 bytes of lines, whose cipher text is exactly 8192 bytes
#   short.txt/.bin         one line
# Encryption: openssl enc -aes-128-cbc -K KEY -iv 0 (PKCS #7 padding).
set -euo pipefail
material=$1
out=$2
mkdir -p "$out"
bytes() { printf "$(sed 's/../\\x&/g' <<<"$1")"; }

bytes "$material" >"$out/material.bin"
digest=$(openssl dgst -md5 -binary "$out/material.bin" | od -An -v -tx1 | tr -d ' \n')
block=""
for i in $(seq 0 63); do
    pad=$((0x36))
    if [ "$i" -lt 16 ]; then pad=$((pad ^ 0x${digest:$((2 * i)):2})); fi
    block+=$(printf '%02x' "$pad")
done
bytes "$block" >"$out/block.bin"
key=$(openssl dgst -md5 -binary "$out/block.bin" | od -An -v -tx1 | tr -d ' \n')
printf '%s' "$key" >"$out/key.hex"

printf 'server_ver=3.1.0\r\nbrowser_download_url=http://www.example.com/download\r\nads_corner_url=http://www.example.com/corner.html\r\ncheckin_url=http://www.example.com/checkin\r\nshowads=1\r\n' \
    >"$out/information.txt"
{
    printf 'server_ver=9\r\nfiller='
    head -c 8126 /dev/zero | tr '\0' 'f'
    printf '\r\ncheckin_url=http://h/last\r\n'
} >"$out/full.txt"
printf 'server_ver=4\r\n' >"$out/short.txt"
for name in information full short; do
    openssl enc -aes-128-cbc -K "$key" -iv 00000000000000000000000000000000 \
        -in "$out/$name.txt" -out "$out/$name.bin"
done
