#!/bin/sh
# Compiler launcher of the clang Windows build. clang records its command line
# in each object's CodeView, so that line must name no folder of this machine:
# the command runs with every path in the build folder (where the build runs)
# made relative to it, and every path in the source folder made to go through
# the link zem-source, which the build folder holds, so that the line is the
# same whichever folders the sources and the build are in.
#   relative_build_paths.sh SOURCE-FOLDER COMPILER ARGUMENTS...
source=$1/
shift
build=$(pwd)/
for argument do
  shift
  case "$argument" in
    "$build"*) argument=${argument#"$build"} ;;
    -I"$build"*) argument=-I${argument#-I"$build"} ;;
    "$source"*) argument=zem-source/${argument#"$source"} ;;
    -I"$source"*) argument=-Izem-source/${argument#-I"$source"} ;;
    -ffile-prefix-map="${source%/}"=*) argument=-ffile-prefix-map=zem-source=${argument#*=*=} ;;
  esac
  set -- "$@" "$argument"
done
exec "$@"
