// One screen grab, several icons: the grab is read once into a source, then every icon is
// searched in one call. The grab comes from screen.bgra as in the example above; the structs
// are that example's (ImgseekImage, ImgseekSearchOptions, ImgseekMatch).
using System;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;

[StructLayout(LayoutKind.Sequential)]
struct ImgseekImage
{
    public IntPtr Data;
    public long Length;
    public int Format;
    public int Width, Height;
    public int Stride;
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
    public int Mode, MaskKind;
    public IntPtr Mask, Scales;
    public int ScaleCount;
}

[StructLayout(LayoutKind.Sequential)]
struct ImgseekMatch
{
    public int X, Y, Width, Height;
    public double Score, Scale;
}

static class Imgseek
{
    const string Library = "imgseek";

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern void imgseek_search_options_init(ref ImgseekSearchOptions options);

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern int imgseek_source_open(ref ImgseekImage image, IntPtr options, out IntPtr source);

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern void imgseek_source_close(IntPtr source);

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern int imgseek_source_search_many(IntPtr source, ImgseekImage[] templates, int templateCount,
                                                        ref ImgseekSearchOptions options, out IntPtr matches,
                                                        [Out] int[] counts);

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern IntPtr imgseek_status_text(int status);

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern void FreeMemory(IntPtr buffer);
}

static class SearchMany
{
    static int Main()
    {
        string[] names = { "samples/icon.png", "samples/button.png" };
        byte[] grab = File.ReadAllBytes("screen.bgra");
        int width = BitConverter.ToInt32(grab, 0), height = BitConverter.ToInt32(grab, 4);

        IntPtr source;
        GCHandle pixels = GCHandle.Alloc(grab, GCHandleType.Pinned);
        try
        {
            var screen = new ImgseekImage { Data = pixels.AddrOfPinnedObject() + 8, Format = 5,
                                            Width = width, Height = height, Stride = 4 * width };
            if (Imgseek.imgseek_source_open(ref screen, IntPtr.Zero, out source) != 0) return 1;
        }
        finally { pixels.Free(); }  // the source keeps its own copy: the grab may go at once

        var files = new GCHandle[names.Length];
        var templates = new ImgseekImage[names.Length];
        for (int i = 0; i < names.Length; ++i)
        {
            byte[] icon = File.ReadAllBytes(names[i]);
            files[i] = GCHandle.Alloc(icon, GCHandleType.Pinned);
            templates[i] = new ImgseekImage { Data = files[i].AddrOfPinnedObject(), Length = icon.Length, Format = 0 };
        }
        try
        {
            var options = new ImgseekSearchOptions();
            Imgseek.imgseek_search_options_init(ref options);
            options.Threshold = 0.9;
            var counts = new int[names.Length];
            int status = Imgseek.imgseek_source_search_many(source, templates, templates.Length, ref options,
                                                            out IntPtr matches, counts);
            Console.WriteLine($"status {status}: {Marshal.PtrToStringAnsi(Imgseek.imgseek_status_text(status))}");
            try
            {
                int at = 0;  // template 0's hits first, then template 1's
                for (int i = 0; i < names.Length && status <= 1; ++i)
                {
                    var found = new string[counts[i]];
                    for (int k = 0; k < counts[i]; ++k, ++at)
                    {
                        var m = Marshal.PtrToStructure<ImgseekMatch>(matches + at * Marshal.SizeOf<ImgseekMatch>());
                        found[k] = string.Format(CultureInfo.InvariantCulture, "{0},{1},{2:0.0000}", m.X, m.Y, m.Score);
                    }
                    Console.WriteLine(names[i] + ":" + (found.Length > 0 ? " " + string.Join("|", found) : ""));
                }
            }
            finally { Imgseek.FreeMemory(matches); }
            return status <= 1 ? 0 : 1;
        }
        finally
        {
            Imgseek.imgseek_source_close(source);
            foreach (GCHandle file in files) file.Free();
        }
    }
}
