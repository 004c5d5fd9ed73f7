#!/bin/sh
# Compiler launcher of the clang Windows build. clang records its command line
# in each object's CodeView, so that line must name no folder of this machine:
# the command runs with every path in the build folder made relative to the
# folder the command runs in (the build root with Ninja, the target's own
# subfolder with Makefiles), and every path in the source folder made to go
# through the link zem-source, which the build root holds, so that the line is
# the same whichever folders the sources and the build are in.
#   relative_build_paths.sh SOURCE-FOLDER BUILD-ROOT COMPILER ARGUMENTS...
source=$1/
build=$2/
shift 2
# The way from this folder up to the build root: "" there, "../" one below it.
here=$(pwd)/
up=
case "$here" in
  "$build"?*)
    below=${here#"$build"}
    while [ -n "$below" ]; do
      below=${below#*/}
      up=../$up
    done ;;
esac
for argument do
  shift
  case "$argument" in
    "$build"*) argument=$up${argument#"$build"} ;;
    -I"$build"*) argument=-I$up${argument#-I"$build"} ;;
    "$source"*) argument=${up}zem-source/${argument#"$source"} ;;
    -I"$source"*) argument=-I${up}zem-source/${argument#-I"$source"} ;;
    -ffile-prefix-map="${source%/}"=*) argument=-ffile-prefix-map=${up}zem-source=${argument#*=*=} ;;
  esac
  set -- "$@" "$argument"
done
exec "$@"
