#!/usr/bin/env bash
# Imgseek.<version>.nupkg: the managed assembly, compiled with Mono's mcs, and the native
# libraries under runtimes/<rid>/native, zipped as NuGet lays a package out ([Content_Types].xml,
# _rels/.rels, the package manifest written from Imgseek.manifest.xml.in, lib/net45/, runtimes/,
# licenses/). No nuget client is needed.
#   bindings/dotnet/pack.sh <stage> <version> <dist dir>   (the stage of scripts/package.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
stage=$1 version=$2 dist=$(mkdir -p "$3" && cd "$3" && pwd)
tree=$stage/nupkg
rm -rf "$tree"
mkdir -p "$tree/lib/net45" "$tree/_rels" "$tree/licenses"
# The assembly's version is the header's, as the package's.
printf '[assembly: System.Reflection.AssemblyVersion("%s")]\n[assembly: System.Reflection.AssemblyInformationalVersion("%s")]\n' \
  "$version" "$version" >"$stage/AssemblyVersion.cs"
mcs -target:library -warnaserror+ -optimize+ -out:"$tree/lib/net45/Imgseek.dll" "$here"/*.cs "$stage/AssemblyVersion.cs"
for rid in linux-x64 linux-arm64 win-x86 win-x64; do
  mkdir -p "$tree/runtimes/$rid/native"
  cp "$stage/native/$rid/"* "$tree/runtimes/$rid/native/"
done
cp "$stage/licenses/all/"* "$tree/licenses/"
cat >"$tree/licenses/README.txt" <<TEXT
The native libraries compile in stb_image (stb.copyright: public domain or MIT). The Windows
DLLs link the GCC runtime libraries (gcc-runtime.copyright: GPL-3 with the GCC Runtime Library
Exception) and mingw-w64's winpthreads (mingw-w64-runtime.copyright).
TEXT
sed "s/@VERSION@/$version/" "$here/Imgseek.manifest.xml.in" >"$tree/Imgseek.nuspec"
cat >"$tree/[Content_Types].xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml" />
  <Default Extension="nuspec" ContentType="application/octet" />
  <Default Extension="dll" ContentType="application/octet" />
  <Default Extension="1" ContentType="application/octet" />
  <Default Extension="copyright" ContentType="application/octet" />
  <Default Extension="txt" ContentType="application/octet" />
</Types>
XML
cat >"$tree/_rels/.rels" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Type="http://schemas.microsoft.com/packaging/2010/07/manifest" Target="/Imgseek.nuspec" Id="R0" />
</Relationships>
XML
rm -f "$dist/Imgseek.$version.nupkg"
(cd "$tree" && zip -q -X -D -r "$dist/Imgseek.$version.nupkg" "[Content_Types].xml" _rels Imgseek.nuspec lib runtimes licenses)
