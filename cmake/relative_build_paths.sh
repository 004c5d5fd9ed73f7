#!/bin/sh
# Compiler launcher of the clang Windows build: runs the compile command with
# every argument that names a file of the build folder made relative to it (the
# folder the build runs in), so that the command line clang records in each
# object's CodeView is the same whichever folder the build is in.
#   relative_build_paths.sh COMPILER ARGUMENTS...
build=$(pwd)/
for argument do
  shift
  case "$argument" in
    "$build"*) argument=${argument#"$build"} ;;
    -I"$build"*) argument=-I${argument#-I"$build"} ;;
    -isystem"$build"*) argument=-isystem${argument#-isystem"$build"} ;;
  esac
  set -- "$@" "$argument"
done
exec "$@"
