using System;
using System.Runtime.InteropServices;

// The 1.1 structs as the header lays them out (tests/windows/struct_layout.h holds the offsets):
// sequential, with IntPtr for the pointers, so that one declaration serves the 64-bit builds and
// the 32-bit DLL, whose pointers take 4 bytes (options: 88 bytes there, 96 elsewhere).
[StructLayout(LayoutKind.Sequential)]
struct NativeImage
{
    public IntPtr Data;
    public long Length;
    public int Format, Width, Height, Stride;
}

[StructLayout(LayoutKind.Sequential)]
struct NativeSearchOptions
{
    public uint Size;
    public double Threshold;
    public int MaxResults;
    public double MaxOverlap;
    public int RegionX, RegionY, RegionWidth, RegionHeight;
    public int Threads;
    public long MaxPixels;
    public int Mode, MaskKind;
    public IntPtr Mask, Scales;
    public int ScaleCount;
}

[StructLayout(LayoutKind.Sequential)]
struct NativeMatch
{
    public int X, Y, Width, Height;
    public double Score, Scale;
}

[StructLayout(LayoutKind.Sequential)]
struct NativeEdgeOptions
{
    public uint Size;
    public double Low, High;
    public int Border, Threads;
    public long MaxPixels;
}

// imgseek_search_info: 136 bytes on every build; the reason is 96 chars at 24.
static class NativeSearchInfo
{
    public const int Size = 136;
    public const int BestScore = 8, BestX = 16, BestY = 20, Reason = 24, ReasonLength = 96;
    public const int SourceWidth = 120, SourceHeight = 124, TemplateWidth = 128, TemplateHeight = 132;
}
