// A screen grab held as BGRA pixels, searched directly for an icon file: no encoding, no
// decoding of the screen. Here the grab comes from screen.bgra (two little-endian int32, width
// and height, then the rows); a real program passes the buffer its capture call returns (a
// locked Bitmap's Scan0 and Stride, say).
using System;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;

[StructLayout(LayoutKind.Sequential)]
struct ImgseekImage
{
    public IntPtr Data;
    public long Length;     // encoded files: the byte count
    public int Format;      // 0 encoded, 1 GRAY8, 2 RGB24, 3 BGR24, 4 RGBA32, 5 BGRA32
    public int Width, Height;
    public int Stride;      // 0 = packed; negative = bottom-up rows
}

[StructLayout(LayoutKind.Sequential)]
struct ImgseekSearchOptions
{
    public uint Size;
    public double Threshold;
    public int MaxResults;
    public double MaxOverlap;
    public int RegionX, RegionY, RegionWidth, RegionHeight;
    public int Threads;
    public long MaxPixels;
    public int Mode, MaskKind;       // the search modes: the init fills them too
    public IntPtr Mask, Scales;
    public int ScaleCount;
}

[StructLayout(LayoutKind.Sequential)]
struct ImgseekMatch
{
    public int X, Y, Width, Height;
    public double Score, Scale;
}

[StructLayout(LayoutKind.Sequential, CharSet = CharSet.Ansi)]
struct ImgseekSearchInfo
{
    public uint Size;
    public double BestScore;
    public int BestX, BestY;
    [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 96)] public string Reason;
    public int SourceWidth, SourceHeight, TemplateWidth, TemplateHeight;
}

static class Imgseek
{
    const string Library = "imgseek";  // imgseek.dll on Windows, libimgseek.so elsewhere

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern void imgseek_search_options_init(ref ImgseekSearchOptions options);

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern int imgseek_search(ref ImgseekImage source, ref ImgseekImage templ,
                                            ref ImgseekSearchOptions options, out IntPtr matches,
                                            out int count, ref ImgseekSearchInfo info);

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern IntPtr imgseek_status_text(int status);

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern void FreeMemory(IntPtr buffer);
}

static class SearchPixels
{
    static int Main()
    {
        byte[] grab = File.ReadAllBytes("screen.bgra");
        byte[] icon = File.ReadAllBytes("samples/icon.png");
        int width = BitConverter.ToInt32(grab, 0), height = BitConverter.ToInt32(grab, 4);

        GCHandle pixels = GCHandle.Alloc(grab, GCHandleType.Pinned);
        GCHandle file = GCHandle.Alloc(icon, GCHandleType.Pinned);
        try
        {
            var screen = new ImgseekImage { Data = pixels.AddrOfPinnedObject() + 8, Format = 5,
                                            Width = width, Height = height, Stride = 4 * width };
            var templ = new ImgseekImage { Data = file.AddrOfPinnedObject(), Length = icon.Length, Format = 0 };
            var options = new ImgseekSearchOptions();
            Imgseek.imgseek_search_options_init(ref options);
            options.Threshold = 0.9;
            options.MaxResults = 10;
            var info = new ImgseekSearchInfo { Size = (uint)Marshal.SizeOf<ImgseekSearchInfo>() };

            int status = Imgseek.imgseek_search(ref screen, ref templ, ref options, out IntPtr matches,
                                                out int count, ref info);
            Console.WriteLine($"status {status}: {Marshal.PtrToStringAnsi(Imgseek.imgseek_status_text(status))}");
            try
            {
                var found = new string[count];
                for (int i = 0; i < count; ++i)
                {
                    var m = Marshal.PtrToStructure<ImgseekMatch>(matches + i * Marshal.SizeOf<ImgseekMatch>());
                    found[i] = string.Format(CultureInfo.InvariantCulture, "{0},{1},{2:0.0000}", m.X, m.Y, m.Score);
                }
                if (status == 0) Console.WriteLine(string.Join("|", found));
                else if (status == 1)
                    Console.WriteLine(string.Format(CultureInfo.InvariantCulture, "best {0:0.0000} at {1},{2}",
                                                    info.BestScore, info.BestX, info.BestY));
                else if (info.Reason.Length > 0) Console.WriteLine("reason: " + info.Reason);
            }
            finally { Imgseek.FreeMemory(matches); }  // never Marshal.FreeHGlobal
            return status <= 1 ? 0 : 1;
        }
        finally
        {
            pixels.Free();
            file.Free();
        }
    }
}
