using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;

static class Imgseek
{
    // "imgseek" is imgseek.dll on Windows and libimgseek.so elsewhere. Winapi is the platform's
    // own convention: stdcall for the 32-bit Windows DLL, cdecl on other 32-bit systems; 64-bit
    // platforms have a single convention.
    const string Library = "imgseek";

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern IntPtr MatchTemplateBytes(byte[] sourceData, int sourceLength,
                                                   byte[] templateData, int templateLength,
                                                   double threshold);

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern IntPtr GetCannyBmp(byte[] imageData, int imageLength,
                                            double threshold1, double threshold2, out int outLength);

    [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
    public static extern void FreeMemory(IntPtr buffer);
}

static class Example
{
    static void Main()
    {
        byte[] screen = File.ReadAllBytes("samples/desktop.png");
        byte[] icon = File.ReadAllBytes("samples/icon.png");

        var found = new List<string>();
        IntPtr list = Imgseek.MatchTemplateBytes(screen, screen.Length, icon, icon.Length, 0.9);
        try
        {
            if (list != IntPtr.Zero)
                foreach (string entry in Marshal.PtrToStringAnsi(list).Split('|'))
                {
                    string[] f = entry.Split(',');
                    int x = int.Parse(f[0]), y = int.Parse(f[1]);
                    double score = double.Parse(f[2], CultureInfo.InvariantCulture);
                    found.Add(FormattableString.Invariant($"{x},{y},{score:0.0000}"));
                }
        }
        finally { Imgseek.FreeMemory(list); }  // never Marshal.FreeHGlobal
        Console.WriteLine(found.Count > 0 ? string.Join("|", found) : "nothing found");

        IntPtr bmp = Imgseek.GetCannyBmp(screen, screen.Length, 50, 150, out int length);
        try
        {
            if (bmp != IntPtr.Zero)
            {
                var file = new byte[length];
                Marshal.Copy(bmp, file, 0, length);
                File.WriteAllBytes("edges.bmp", file);
            }
        }
        finally { Imgseek.FreeMemory(bmp); }
    }
}
