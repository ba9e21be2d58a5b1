#!/bin/sh
# Checks the MS-DOS images as built: VORNAK.EXE within the size that its users were promised,
# and neither build using an instruction that a 386 lacks. LLVM takes some of those (BSWAP) for
# ones every x86 has, and an emulated 386 or 486 stops cold at one.
# usage: image_test.sh DOS_BUILD_DIR OBJDUMP MOST_BYTES
set -eu
dir=$1
objdump=$2
most=$3
status=0
size=$(wc -c <"$dir/vornak.exe")
if [ "$size" -gt "$most" ]; then
  echo "VORNAK.EXE is $size bytes, more than $most"
  status=1
fi
for image in vornak.exe vornak-f.exe; do
  # The ELF file the image was written from holds the same code, with its functions named.
  found=$("$objdump" -d -M i8086 "$dir/$image.elf" | awk '/>:$/ { at = $2 }
    /\t(cmov|bswap|cmpxchg|xadd|rdtsc|cpuid|invd|wbinvd|invlpg|movbe|popcnt|lzcnt|tzcnt)/ { print at " " $0 }')
  if [ -n "$found" ]; then
    echo "$image uses instructions that a 386 lacks:"
    echo "$found"
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "VORNAK.EXE is $size bytes (at most $most); both images run on a 386"
exit "$status"
