# shellcheck shell=bash
# The steps both Debian packages share, sourced by scripts/package-deb.sh (the game) and
# scripts/package-server-deb.sh (the score service), from the repository's root.
#
#   hardened_build BUILD [CMAKE_OPTION...]    a Release build from scratch in BUILD with
#                                             Debian's hardening flags (configure only)
#   shlib_depends WORK PACKAGE EXE            prints the Depends dpkg-shlibdeps finds for EXE
#   write_md5sums STAGE DIR...                STAGE/DEBIAN/md5sums of the files under DIRs
#   build_deb STAGE DEB DEPENDS               the package from STAGE, and a line about it
#   check_lintian DEB FAIL_ON WORK            lintian, failing on FAIL_ON (error, warning)

hardened_build() {
  local build=$1
  shift
  rm -rf "$build"
  DEB_BUILD_MAINT_OPTIONS=hardening=+all
  export DEB_BUILD_MAINT_OPTIONS
  CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS) CFLAGS=$(dpkg-buildflags --get CFLAGS) \
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCHIMEBOX_BENCH=OFF "$@" >/dev/null
}

# dpkg-shlibdeps reads the source package's control file for its own settings: a minimal one.
shlib_depends() {
  local work=$1 package=$2 exe=$3 depends
  mkdir -p "$work/src/debian"
  printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" >"$work/src/debian/control"
  depends=$(cd "$work/src" && dpkg-shlibdeps -O "$exe" | sed -n 's/^shlibs:Depends=//p')
  [ -n "$depends" ] || { echo "$package: dpkg-shlibdeps found no dependency" >&2; return 1; }
  echo "$depends"
}

write_md5sums() {
  local stage=$1
  shift
  (cd "$stage" && find "$@" -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
  chmod 0644 "$stage/DEBIAN/md5sums"
}

build_deb() {
  local stage=$1 deb=$2 depends=$3
  mkdir -p "$(dirname "$deb")"
  rm -f "$deb"
  dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
  echo "$deb: $(stat -c %s "$deb") bytes, $(dpkg-deb -c "$deb" | grep -vc '/$') files; Depends: $depends"
}

check_lintian() {
  local deb=$1 fail_on=$2 work=$3 status=0
  lintian --fail-on "$fail_on" --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || status=$?
  cat "$work/lintian"
  [ "$status" -eq 0 ] || { echo "lintian found $fail_on tags in $deb" >&2; return 1; }
}
