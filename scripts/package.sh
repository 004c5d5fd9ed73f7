#!/usr/bin/env bash
# Makes the packages: builds the native, the 32-bit and the 64-bit Windows
# targets and the page (web) in the release configuration (the build folders of build.sh, which
# the main job and the test command share) and runs cpack in each; makes the
# Debian packages (scripts/make-debian-packages.sh, build/deb) and the source
# archive of the commit (git archive). Lists every file with its size, and
# writes their SHA-256 sums to build/release/SHA256SUMS. Two runs on one commit
# give the same bytes.
# The Windows binaries are signed (Authenticode) when the environment names a
# certificate and its key, ZEM_SIGNING_CERTIFICATE and ZEM_SIGNING_KEY (with
# ZEM_SIGNING_PASSWORD_FILE and ZEM_SIGNING_TIMESTAMP_URL if need be;
# docs/RELEASING.md, "Signing"); signed packages differ in their signatures' times.
#   package.sh [TARGET...]   native, win32, win64, web, debian, source; all by default
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
all_targets=(native win32 win64 web debian source)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  case " ${all_targets[*]} " in
    *" $target "*) ;;
    *) echo "usage: package.sh [TARGET...]: a target is one of ${all_targets[*]}, not \"$target\"" >&2
       exit 2 ;;
  esac
done
wants() { case " ${targets[*]} " in *" $1 "*) return 0 ;; esac; return 1; }

# Only what the packages named need.
groups=(native)
if wants win32 || wants win64; then groups+=(windows); fi
if wants web; then groups+=(web); fi
if wants debian; then groups+=(debian); fi
"$root/scripts/install-deps.sh" "${groups[@]}"
if ! wants win32 && ! wants win64; then
  :  # no Windows binaries to sign
elif [ -n "${ZEM_SIGNING_CERTIFICATE:-}${ZEM_SIGNING_KEY:-}" ]; then
  echo "package.sh: signing zem.dll and zemtool.exe with ${ZEM_SIGNING_CERTIFICATE:-(no certificate)}" >&2
else
  echo "package.sh: the Windows binaries are NOT signed: set ZEM_SIGNING_CERTIFICATE and ZEM_SIGNING_KEY to sign them (docs/RELEASING.md, \"Signing\")" >&2
fi
made=()
for target in native win32 win64 web; do
  wants "$target" || continue
  if [ "$target" = web ]; then
    "$root/scripts/build.sh" web -- zem_page
  else
    "$root/scripts/build.sh" "$target" -- zem_install_files
  fi
  rm -rf "$root/build/$target/packages"
  (cd "$root/build/$target" && cpack > cpack.log 2>&1) ||
    { cat "$root/build/$target/cpack.log" >&2; exit 1; }
  made+=("$root/build/$target"/packages/zem-*)
done
if wants debian; then
  "$root/scripts/make-debian-packages.sh" "$root/build/deb" > "$root/build/deb.log" 2>&1 ||
    { cat "$root/build/deb.log" >&2; exit 1; }
  made+=("$root"/build/deb/packages/*.deb)
fi
release="$root/build/release"
mkdir -p "$release"
if wants source; then
  # The commit's files as git holds them, every time the commit's own.
  version=$(sed -n 's/^project(zem VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  git -C "$root" archive --format=tar.gz --prefix="zem-$version/" -o "$release/zem-$version-source.tar.gz" HEAD
  made+=("$release/zem-$version-source.tar.gz")
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "package.sh: the source archive is the commit's; the tree has changes it does not hold" >&2
  fi
fi
for file in "${made[@]}"; do
  printf '%-50s %8d KiB\n' "${file#"$root/"}" $(( ($(stat -c %s "$file") + 1023) / 1024 ))
done
# The sums, each file named as the release lists it.
(for file in "${made[@]}"; do
   (cd "$(dirname "$file")" && sha256sum "$(basename "$file")")
 done) > "$release/SHA256SUMS"
echo "SHA-256 sums: ${release#"$root/"}/SHA256SUMS"
