// A program that uses the Imgseek package as its users do: a reference to lib/net45/Imgseek.dll,
// the runtimes/ folder beside it, no DllImport of its own. Run by scripts/test-packages.sh with
// the samples folder as its argument; prints "N passed, N failed".
using System;
using System.IO;

static class DotnetConsumer
{
    static int passed, failed;

    static void Check(bool ok, string what)
    {
        if (ok) ++passed;
        else { ++failed; Console.WriteLine("FAILED: " + what); }
    }

    static void Throws<T>(Action call, int status, string what) where T : ImgseekException
    {
        try { call(); Check(false, what + ": no exception"); }
        catch (T e) { Check(e.Status == status && e.Reason.Length > 0 && e.Message == e.Reason, what + ": " + e.Reason); }
        catch (Exception e) { Check(false, what + ": " + e.GetType().Name + " " + e.Message); }
    }

    // A plain canvas of one grey value, `stride` bytes a row.
    static byte[] Canvas(int width, int height, int stride, byte value)
    {
        var pixels = new byte[stride * height];
        for (int i = 0; i < pixels.Length; ++i) pixels[i] = value;
        return pixels;
    }

    static string Show(Imgseek.Match[] hits)
    {
        return string.Join("|", Array.ConvertAll(hits, m => m.X + "," + m.Y + "," + m.Width + "x" + m.Height + "," +
                                                            m.Score.ToString("R") + "," + m.Scale.ToString("R")));
    }

    // A prepared source answers as the plain search, field by field, for one template and many;
    // it refuses with the library's reason, and once disposed with ObjectDisposedException.
    static void Prepared(string samplesFolder, byte[] desktop, byte[] icon, Imgseek.Image square)
    {
        Imgseek.Image source = Imgseek.Image.Encoded(desktop), iconImage = Imgseek.Image.Encoded(icon);
        // Templates with hits of their own (the button's differ from the icon's at 0.3), so that
        // an answer read from the wrong place in the block shows.
        Imgseek.Image button = Imgseek.Image.FromFile(Path.Combine(samplesFolder, "button.png"));
        var templates = new[] { iconImage, square, button, iconImage };
        using (Imgseek.PreparedSource prepared = Imgseek.Prepare(source))
        {
            foreach (var options in new[] {
                         null, new Imgseek.SearchOptions { Threshold = 0.3, MaxResults = 3 },
                         new Imgseek.SearchOptions { Color = true, Threshold = 0.5 },
                         new Imgseek.SearchOptions { Scales = new[] { 1.0, 0.75 }, Threshold = 0.6 },
                         new Imgseek.SearchOptions { RegionX = 100, RegionY = 300, RegionWidth = 200, RegionHeight = 120 },
                         new Imgseek.SearchOptions { Threshold = 1.5 } })
            {
                string name = options == null ? "defaults" : "threshold " + options.Threshold;
                Imgseek.SearchInfo plainInfo, info;
                string plain = Show(Imgseek.Search(source, iconImage, options ?? new Imgseek.SearchOptions(), out plainInfo));
                string got = Show(prepared.Search(iconImage, options ?? new Imgseek.SearchOptions(), out info));
                Check(got == plain, "prepared " + name + ": " + got + " vs " + plain);
                Check(info.BestScore.Equals(plainInfo.BestScore) && info.BestX == plainInfo.BestX && info.BestY == plainInfo.BestY &&
                      info.SourceWidth == plainInfo.SourceWidth && info.TemplateHeight == plainInfo.TemplateHeight,
                      "prepared info " + name);
                Check(Show(prepared.Search(iconImage, options)) == plain, "prepared without info " + name);
                Imgseek.Match[][] many = prepared.SearchMany(templates, options);
                Check(many.Length == templates.Length, "many: one answer a template");
                for (int i = 0; i < templates.Length && i < many.Length; ++i)
                {
                    string one = Show(Imgseek.Search(source, templates[i], options));
                    Check(Show(many[i]) == one, "many " + name + " template " + i + ": " + Show(many[i]) + " vs " + one);
                }
            }
            Check(prepared.SearchMany(new Imgseek.Image[0]).Length == 0, "many of none");
            byte[] junk = { 1, 2, 3, 4, 5, 6, 7, 8 };
            Throws<ImgseekTemplateUndecodableException>(() => prepared.Search(Imgseek.Image.Encoded(junk)), 4, "prepared: undecodable template");
            Throws<ImgseekTemplateUndecodableException>(() => prepared.SearchMany(new[] { iconImage, Imgseek.Image.Encoded(junk) }), 4,
                                                        "many: undecodable template");
            Throws<ImgseekInvalidArgumentException>(() => prepared.SearchMany(templates, new Imgseek.SearchOptions { MaxOverlap = 2 }), 2,
                                                    "many: bad option");
            Throws<ImgseekSourceUndecodableException>(() => Imgseek.Prepare(Imgseek.Image.Encoded(junk)), 3, "prepare: undecodable");
            // The opening's reason comes from imgseek_last_reason: the sentence, then the detail.
            try { Imgseek.Prepare(source, new Imgseek.SearchOptions { MaxPixels = 100 }); Check(false, "prepare: budget taken"); }
            catch (ImgseekSourceTooLargeException e) { Check(e.Reason.StartsWith(Imgseek.StatusText(5) + " ("), "prepare: reason " + e.Reason); }
            prepared.Dispose();
            prepared.Dispose();  // a second time does nothing
            foreach (Action late in new Action[] { () => prepared.Search(iconImage), () => prepared.SearchMany(templates) })
            {
                try { late(); Check(false, "a disposed source searched"); }
                catch (ObjectDisposedException) { Check(true, ""); }
            }
        }
        // A forgotten source goes with the finalizer.
        for (int i = 0; i < 3; ++i) Imgseek.Prepare(source);
        GC.Collect();
        GC.WaitForPendingFinalizers();
        Check(Imgseek.Prepare(source).Search(iconImage).Length == 2, "searched after finalized sources");
    }

    static int Main(string[] args)
    {
        string samples = args[0];
        byte[] desktop = File.ReadAllBytes(Path.Combine(samples, "desktop.png"));
        byte[] icon = File.ReadAllBytes(Path.Combine(samples, "icon.png"));

        Check(Imgseek.Version == "@VERSION@", "version " + Imgseek.Version);
        Check(typeof(Imgseek).Assembly.GetName().Version.ToString(3) == "@VERSION@", "the assembly's version");

        // Encoded files: the two matches of MatchTemplateBytes, best first.
        Imgseek.Match[] hits = Imgseek.Search(desktop, icon, 0.9);
        Check(string.Join("|", Array.ConvertAll(hits, m => m.ToString())) == "20,100,1.0000|120,366,0.9365",
              "matches " + string.Join("|", Array.ConvertAll(hits, m => m.ToString())));
        Check(hits.Length == 2 && hits[0].Width == 32 && hits[0].Height == 32 && hits[0].Scale == 1.0, "match sizes");

        // A miss: no matches, and the info says what the best was.
        Imgseek.SearchInfo info;
        hits = Imgseek.Search(Imgseek.Image.Encoded(desktop), Imgseek.Image.Encoded(icon),
                              new Imgseek.SearchOptions { Threshold = 1.5 }, out info);
        Check(hits.Length == 0 && info.BestScore > 0.99 && info.BestX == 20 && info.BestY == 100, "miss info");
        Check(info.SourceWidth > 0 && info.TemplateWidth == 32, "info sizes");

        // Pixels: a grey canvas holding a grey square, top-down and bottom-up, at an offset.
        const int W = 40, H = 30, Stride = 48;
        byte[] canvas = Canvas(W, H, Stride, 200);
        byte[] square = new byte[8 * 8];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                square[y * 8 + x] = (byte)(x * 30 + y * 3);
                canvas[(12 + y) * Stride + 5 + x] = square[y * 8 + x];
            }
        Imgseek.Image templ = Imgseek.Image.Pixels(square, 8, 8, 0, Imgseek.PixelFormat.Gray8);
        hits = Imgseek.Search(Imgseek.Image.Pixels(canvas, W, H, Stride, Imgseek.PixelFormat.Gray8), templ);
        Check(hits.Length == 1 && hits[0].X == 5 && hits[0].Y == 12 && hits[0].Score > 0.9999, "gray pixels");
        byte[] flipped = new byte[Stride * H + 7];  // bottom-up rows after 7 bytes of something else
        for (int y = 0; y < H; ++y) Array.Copy(canvas, y * Stride, flipped, 7 + (H - 1 - y) * Stride, Stride);
        hits = Imgseek.Search(Imgseek.Image.Pixels(flipped, W, H, -Stride, Imgseek.PixelFormat.Gray8, 7 + (H - 1) * Stride), templ);
        Check(hits.Length == 1 && hits[0].X == 5 && hits[0].Y == 12, "bottom-up pixels at an offset");

        // Rows that would reach past the array are refused before the library sees them.
        foreach (var bad in new Action[] {
                     () => Imgseek.Image.Pixels(canvas, W, H + 1, Stride, Imgseek.PixelFormat.Gray8),
                     () => Imgseek.Image.Pixels(canvas, W, H, Stride, Imgseek.PixelFormat.Bgra32),
                     () => Imgseek.Image.Pixels(canvas, W, H, -Stride, Imgseek.PixelFormat.Gray8),
                     () => Imgseek.Image.Pixels(canvas, W, 2, 8, Imgseek.PixelFormat.Gray8),
                     () => Imgseek.Image.Encoded(canvas, 10, canvas.Length) })
        {
            try { bad(); Check(false, "an array too small was taken"); }
            catch (ArgumentOutOfRangeException) { Check(true, ""); }
        }

        // One exception class per failing status, with the status and the library's reason.
        byte[] junk = { 1, 2, 3, 4, 5, 6, 7, 8 };
        Throws<ImgseekSourceUndecodableException>(() => Imgseek.Search(junk, icon), 3, "undecodable source");
        Throws<ImgseekTemplateUndecodableException>(() => Imgseek.Search(desktop, junk), 4, "undecodable template");
        Throws<ImgseekTemplateLargerException>(() => Imgseek.Search(icon, desktop), 7, "template larger");
        Throws<ImgseekInvalidArgumentException>(() => Imgseek.Search(Imgseek.Image.Encoded(desktop), Imgseek.Image.Encoded(icon),
                                                                     new Imgseek.SearchOptions { MaxOverlap = 2 }), 2, "bad option");
        Throws<ImgseekSourceTooLargeException>(() => Imgseek.Search(Imgseek.Image.Encoded(desktop), Imgseek.Image.Encoded(icon),
                                                                    new Imgseek.SearchOptions { MaxPixels = 100 }), 5, "pixel budget");
        Throws<ImgseekSourceUndecodableException>(() => Imgseek.Edges(junk), 3, "undecodable edges");

        // Edges: the map as pixels, and GetCannyBmp's file, whose pixels are the same map.
        Imgseek.EdgeMap map = Imgseek.Edges(desktop);
        Check(map.Width == info.SourceWidth && map.Height == info.SourceHeight && map.Pixels.Length == map.Width * map.Height,
              "edge map size");
        Check(Array.IndexOf(map.Pixels, (byte)255) >= 0, "edges found");
        byte[] bmp = Imgseek.EdgesBmp(desktop);
        Check(bmp != null && bmp[0] == 'B' && bmp[1] == 'M', "edges bmp");
        Check(Imgseek.EdgesBmp(junk) == null, "edges bmp of junk");

        // The choices made at run time, for every platform the package serves (read through
        // reflection: they are the assembly's own): the runtimes/ folder, and stdcall for the
        // 32-bit Windows DLL alone.
        Type loader = typeof(Imgseek).Assembly.GetType("NativeLibraryLoader");
        Type calls = typeof(Imgseek).Assembly.GetType("NativeCalls");
        var flags = System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.Static;
        foreach (var row in new object[][] {
                     new object[] { true, 4, false, "win-x86", true }, new object[] { true, 8, false, "win-x64", false },
                     new object[] { false, 8, false, "linux-x64", false }, new object[] { false, 8, true, "linux-arm64", false } })
        {
            string rid = (string)loader.GetMethod("RuntimeIdentifierFor", flags).Invoke(null, new[] { row[0], row[1], row[2] });
            bool std = (bool)calls.GetMethod("StdCallFor", flags).Invoke(null, new[] { row[0], row[1] });
            Check(rid == (string)row[3] && std == (bool)row[4], "platform choice for " + row[3] + ": " + rid + " " + std);
        }
        // The assembly's struct declarations as the header lays them out in a 64-bit process
        // (tests/windows/struct_layout.h), as marshalled.
        foreach (var row in new object[][] {
                     new object[] { "NativeImage", null, 32 }, new object[] { "NativeImage", "Stride", 28 },
                     new object[] { "NativeSearchOptions", null, 96 }, new object[] { "NativeSearchOptions", "MaxPixels", 56 },
                     new object[] { "NativeSearchOptions", "Mode", 64 }, new object[] { "NativeSearchOptions", "Scales", 80 },
                     new object[] { "NativeSearchOptions", "ScaleCount", 88 }, new object[] { "NativeMatch", null, 32 },
                     new object[] { "NativeMatch", "Scale", 24 }, new object[] { "NativeEdgeOptions", null, 40 },
                     new object[] { "NativeEdgeOptions", "MaxPixels", 32 } })
        {
            Type type = typeof(Imgseek).Assembly.GetType((string)row[0]);
            int got = row[1] == null ? System.Runtime.InteropServices.Marshal.SizeOf(type)
                                     : (int)System.Runtime.InteropServices.Marshal.OffsetOf(type, (string)row[1]);
            Check(got == (int)row[2], row[0] + "." + (row[1] ?? "size") + " " + got);
        }
        Check(Directory.Exists(Path.Combine(AppDomain.CurrentDomain.BaseDirectory, "runtimes", "linux-x64", "native")),
              "the runtimes folder beside the program");

        Prepared(samples, desktop, icon, templ);

        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
