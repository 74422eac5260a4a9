// The three exports through the declarations of Example.cs (compiled with it, this Main chosen):
// match lists and null results, the edge map's length and headers, and FreeMemory. Prints one
// line per case and exits with 1 if any failed.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;

static class ExportsTest
{
    const int Width = 40, Height = 30;
    const int PixelOffset = 14 + 40 + 256 * 4;

    static int failures;

    static void Check(string name, bool ok, string detail)
    {
        Console.WriteLine(ok ? "ok   " + name : "FAIL " + name + ": " + detail);
        if (!ok) failures++;
    }

    // A binary PGM of the w x h block at (left, top) of a textured picture without repeats.
    static byte[] Pgm(int left, int top, int w, int h)
    {
        var file = new List<byte>(Encoding.ASCII.GetBytes($"P5\n{w} {h}\n255\n"));
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x)
                file.Add((byte)((x * 37 + y * 101 + x * y * 13) % 251));
        return file.ToArray();
    }

    static byte[] FlatPgm(int w, int h)
    {
        var file = new List<byte>(Encoding.ASCII.GetBytes($"P5\n{w} {h}\n255\n"));
        for (int i = 0; i < w * h; ++i) file.Add(128);
        return file.ToArray();
    }

    // The match list as text, or null for a null result; the block goes back to the library.
    static string Match(byte[] source, int sourceLength, byte[] template, int templateLength, double threshold)
    {
        IntPtr list = Imgseek.MatchTemplateBytes(source, sourceLength, template, templateLength, threshold);
        try { return list == IntPtr.Zero ? null : Marshal.PtrToStringAnsi(list); }
        finally { Imgseek.FreeMemory(list); }
    }

    // The edge map's bytes, or null for a null result (length then reported through outLength).
    static byte[] Edges(byte[] image, int imageLength, out int outLength)
    {
        IntPtr bmp = Imgseek.GetCannyBmp(image, imageLength, 50, 150, out outLength);
        try
        {
            if (bmp == IntPtr.Zero) return null;
            var file = new byte[outLength];
            Marshal.Copy(bmp, file, 0, outLength);
            return file;
        }
        finally { Imgseek.FreeMemory(bmp); }
    }

    static int U16(byte[] b, int at) => b[at] | b[at + 1] << 8;
    static int I32(byte[] b, int at) => b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;

    static void CropsAreFoundWhereTheyWereCut()
    {
        byte[] source = Pgm(0, 0, Width, Height);
        var crops = new[] {
            new { X = 0, Y = 0, W = 8, H = 6 },
            new { X = 5, Y = 3, W = 6, H = 4 },
            new { X = 32, Y = 24, W = 8, H = 6 },   // touching the bottom-right corner
            new { X = 0, Y = 0, W = Width, H = Height },
        };
        foreach (var c in crops)
        {
            byte[] crop = Pgm(c.X, c.Y, c.W, c.H);
            string list = Match(source, source.Length, crop, crop.Length, 0.99);
            string best = list?.Split('|')[0];
            Check($"match {c.W}x{c.H} crop at {c.X},{c.Y}", best == $"{c.X},{c.Y},1.0000", $"list '{list}'");
        }
    }

    static void UnusableInputsGiveNull()
    {
        byte[] source = Pgm(0, 0, Width, Height), crop = Pgm(5, 3, 6, 4);
        byte[] garbage = Encoding.ASCII.GetBytes("not an image at all");
        byte[] larger = Pgm(0, 0, Width + 1, Height);
        byte[] flat = FlatPgm(6, 4);
        var cases = new[] {
            new { Name = "null source", S = (byte[])null, SL = 0, T = crop, TL = crop.Length },
            new { Name = "null template", S = source, SL = source.Length, T = (byte[])null, TL = 0 },
            new { Name = "source length 0", S = source, SL = 0, T = crop, TL = crop.Length },
            new { Name = "template length -1", S = source, SL = source.Length, T = crop, TL = -1 },
            new { Name = "undecodable source", S = garbage, SL = garbage.Length, T = crop, TL = crop.Length },
            new { Name = "template larger than source", S = source, SL = source.Length, T = larger, TL = larger.Length },
            new { Name = "flat template", S = source, SL = source.Length, T = flat, TL = flat.Length },
        };
        foreach (var c in cases)
        {
            string list = Match(c.S, c.SL, c.T, c.TL, 0.5);
            Check("match null: " + c.Name, list == null, $"list '{list}'");
        }

        var images = new[] {
            new { Name = "null image", I = (byte[])null, L = 0 },
            new { Name = "image length 0", I = source, L = 0 },
            new { Name = "undecodable image", I = garbage, L = garbage.Length },
            new { Name = "truncated image", I = source, L = source.Length / 2 },
        };
        foreach (var c in images)
        {
            int length = -1;
            byte[] bmp = Edges(c.I, c.L, out length);
            Check("edges null: " + c.Name, bmp == null && length == 0, $"length {length}");
        }
    }

    // Widths of every remainder modulo 4, so that each row padding is met, and sizes below 3.
    static void EdgeMapsAreCompleteGreyBmps()
    {
        var sizes = new[] { new[] { 1, 1 }, new[] { 2, 5 }, new[] { 3, 3 }, new[] { 5, 4 },
                            new[] { 16, 12 }, new[] { 17, 9 }, new[] { 34, 2 }, new[] { 40, 30 } };
        foreach (int[] size in sizes)
        {
            int w = size[0], h = size[1], stride = (w + 3) & ~3;
            byte[] image = Pgm(0, 0, w, h);
            byte[] bmp = Edges(image, image.Length, out int length);
            string name = $"edges {w}x{h}";
            if (bmp == null) { Check(name, false, "null result"); continue; }
            var wrong = new List<string>();
            Action<string, long, long> Expect = (field, actual, expected) =>
            {
                if (actual != expected) wrong.Add($"{field} {actual}, not {expected}");
            };
            Expect("length", length, PixelOffset + stride * h);
            Expect("signature", U16(bmp, 0), 'B' | 'M' << 8);
            Expect("file size field", I32(bmp, 2), length);
            Expect("pixel offset", I32(bmp, 10), PixelOffset);
            Expect("info header size", I32(bmp, 14), 40);
            Expect("width", I32(bmp, 18), w);
            Expect("height", I32(bmp, 22), h);
            Expect("planes", U16(bmp, 26), 1);
            Expect("bits per pixel", U16(bmp, 28), 8);
            Expect("compression", I32(bmp, 30), 0);
            Expect("image size", I32(bmp, 34), stride * h);
            for (int i = 0; i < 256 && wrong.Count == 0; ++i)
                Expect($"palette entry {i}", I32(bmp, 54 + 4 * i), i | i << 8 | i << 16);
            for (int r = 0; r < h && wrong.Count == 0 && length == PixelOffset + stride * h; ++r)
                for (int x = 0; x < stride; ++x)
                {
                    int v = bmp[PixelOffset + r * stride + x];
                    bool ring = x == 0 || x >= w - 1 || r == 0 || r == h - 1;
                    if (x >= w || ring) Expect($"padding or border byte at row {r}, column {x}", v, 0);
                    else if (v != 0 && v != 255) Expect($"pixel at row {r}, column {x}", v, 255);
                }
            Check(name, wrong.Count == 0, string.Join("; ", wrong));
        }
    }

    static void FreeMemoryTakesNullAndBlocksFromOtherThreads()
    {
        Imgseek.FreeMemory(IntPtr.Zero);
        Check("FreeMemory(IntPtr.Zero)", true, "");

        // Blocks made on one thread go back on another; every thread gets the same answer.
        byte[] source = Pgm(0, 0, Width, Height), crop = Pgm(5, 3, 6, 4);
        var blocks = new IntPtr[8];
        var makers = new Thread[blocks.Length];
        for (int i = 0; i < blocks.Length; ++i)
        {
            int slot = i;
            makers[i] = new Thread(() =>
                blocks[slot] = Imgseek.MatchTemplateBytes(source, source.Length, crop, crop.Length, 0.99));
            makers[i].Start();
        }
        foreach (Thread t in makers) t.Join();
        var lists = new List<string>();
        foreach (IntPtr b in blocks) lists.Add(b == IntPtr.Zero ? null : Marshal.PtrToStringAnsi(b));
        var freer = new Thread(() => { foreach (IntPtr b in blocks) Imgseek.FreeMemory(b); });
        freer.Start();
        freer.Join();
        string first = lists[0];
        Check("lists from 8 threads, freed on another", first != null && first.StartsWith("5,3,1.0000") &&
              lists.TrueForAll(l => l == first), "lists '" + string.Join("', '", lists) + "'");
    }

    static int Main()
    {
        CropsAreFoundWhereTheyWereCut();
        UnusableInputsGiveNull();
        EdgeMapsAreCompleteGreyBmps();
        FreeMemoryTakesNullAndBlocksFromOtherThreads();
        Console.WriteLine(failures == 0 ? "all passed" : failures + " failed");
        return failures == 0 ? 0 : 1;
    }
}
