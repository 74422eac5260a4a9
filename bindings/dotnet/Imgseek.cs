using System;
using System.Runtime.InteropServices;

// The library for .NET: template search and Canny edges over images in byte arrays, results as
// Match[], failures as exceptions. The native library is loaded on first use (see
// NativeLibraryLoader for the places tried); every call is safe from any thread.
//
//   Imgseek.Match[] hits = Imgseek.Search(Imgseek.Image.FromFile("desktop.png"),
//                                         Imgseek.Image.FromFile("icon.png"));
public static partial class Imgseek
{
    static readonly object Gate = new object();
    static NativeCalls calls;
    static IntPtr library;
    static NativeSourceCalls sourceCalls;

    static NativeCalls Native
    {
        get
        {
            lock (Gate)
            {
                if (calls == null)
                {
                    IntPtr loaded = NativeLibraryLoader.Load();
                    calls = new NativeCalls(loaded);
                    library = loaded;
                }
                return calls;
            }
        }
    }

    // The prepared source's exports, bound at their first use (see NativeSourceCalls).
    static NativeSourceCalls SourceNative
    {
        get
        {
            GC.KeepAlive(Native);   // loads the library first
            lock (Gate)
            {
                if (sourceCalls == null) sourceCalls = new NativeSourceCalls(library);
                return sourceCalls;
            }
        }
    }

    // The loaded library's version, "1.1.0".
    public static string Version
    {
        get { return Marshal.PtrToStringAnsi(Native.VersionString()); }
    }

    // The library's sentence for a status number.
    public static string StatusText(int status)
    {
        return Marshal.PtrToStringAnsi(Native.StatusText(status));
    }

    // Every match of the template at or above options.Threshold (0.9 by default), best first;
    // an empty array when none is.
    public static Match[] Search(Image source, Image template, SearchOptions options = null)
    {
        SearchInfo info;
        return Search(source, template, options, out info);
    }

    public static Match[] Search(byte[] sourceFile, byte[] templateFile, double threshold = 0.9)
    {
        return Search(Image.Encoded(sourceFile), Image.Encoded(templateFile), new SearchOptions { Threshold = threshold });
    }

    // The same, with what the search saw: the best score and where, also when nothing is found.
    public static Match[] Search(Image source, Image template, SearchOptions options, out SearchInfo info)
    {
        if (source == null) throw new ArgumentNullException("source");
        if (template == null) throw new ArgumentNullException("template");
        options = options ?? new SearchOptions();
        NativeCalls native = Native;
        var pins = new Pins();
        IntPtr infoBlock = Marshal.AllocHGlobal(NativeSearchInfo.Size);
        IntPtr matches = IntPtr.Zero;
        try
        {
            NativeImage s = pins.View(source), t = pins.View(template);
            NativeSearchOptions o = NativeOptions(native, options, pins);
            ClearInfo(infoBlock);
            int count;
            int status = native.Search(ref s, ref t, ref o, out matches, out count, infoBlock);
            info = ReadInfo(infoBlock);
            if (status == 1) return new Match[0];
            if (status != 0) throw Failure(status, infoBlock);
            return ReadMatches(matches, 0, count);
        }
        finally
        {
            native.FreeMemory(matches);  // the library's block goes back to the library; null is fine
            Marshal.FreeHGlobal(infoBlock);
            pins.Release();
        }
    }

    // The Canny edge map of an image, as pixels.
    public static EdgeMap Edges(Image image, EdgeOptions options = null)
    {
        if (image == null) throw new ArgumentNullException("image");
        options = options ?? new EdgeOptions();
        NativeCalls native = Native;
        var pins = new Pins();
        IntPtr pixels = IntPtr.Zero;
        try
        {
            NativeImage view = pins.View(image);
            var o = new NativeEdgeOptions();
            native.EdgeOptionsInit(ref o);
            o.Low = options.Low;
            o.High = options.High;
            o.Border = options.ReplicateBorder ? 1 : 0;
            o.Threads = options.Threads;
            o.MaxPixels = options.MaxPixels;
            int width, height;
            int status = native.Edges(ref view, ref o, out pixels, out width, out height);
            if (status != 0) throw Failure(status, IntPtr.Zero);
            var map = new byte[(long)width * height];
            Marshal.Copy(pixels, map, 0, map.Length);
            return new EdgeMap { Width = width, Height = height, Pixels = map };
        }
        finally
        {
            native.FreeMemory(pixels);
            pins.Release();
        }
    }

    public static EdgeMap Edges(byte[] file, double low = 50, double high = 150)
    {
        return Edges(Image.Encoded(file), new EdgeOptions { Low = low, High = high });
    }

    // The edge map as an 8-bit grey BMP file, GetCannyBmp's answer; null when the file cannot be
    // read, as GetCannyBmp answers.
    public static byte[] EdgesBmp(byte[] file, double low = 50, double high = 150)
    {
        if (file == null) throw new ArgumentNullException("file");
        NativeCalls native = Native;
        GCHandle pin = GCHandle.Alloc(file, GCHandleType.Pinned);
        IntPtr bmp = IntPtr.Zero;
        try
        {
            int length;
            bmp = native.CannyBmp(pin.AddrOfPinnedObject(), file.Length, low, high, out length);
            if (bmp == IntPtr.Zero) return null;
            var result = new byte[length];
            Marshal.Copy(bmp, result, 0, length);
            return result;
        }
        finally
        {
            native.FreeMemory(bmp);
            pin.Free();
        }
    }

    // The managed options as imgseek_search_options; the scales are pinned in `pins`.
    static NativeSearchOptions NativeOptions(NativeCalls native, SearchOptions options, Pins pins)
    {
        var o = new NativeSearchOptions();
        native.SearchOptionsInit(ref o);
        o.Threshold = options.Threshold;
        o.MaxResults = options.MaxResults;
        o.MaxOverlap = options.MaxOverlap;
        o.RegionX = options.RegionX;
        o.RegionY = options.RegionY;
        o.RegionWidth = options.RegionWidth;
        o.RegionHeight = options.RegionHeight;
        o.Threads = options.Threads;
        o.MaxPixels = options.MaxPixels;
        o.Mode = options.Color ? 1 : 0;
        o.MaskKind = options.MaskFromAlpha ? 1 : 0;
        if (options.Scales != null && options.Scales.Length > 0)
        {
            o.Scales = pins.Pin(options.Scales);
            o.ScaleCount = options.Scales.Length;
        }
        return o;
    }

    static void ClearInfo(IntPtr infoBlock)
    {
        for (int i = 0; i < NativeSearchInfo.Size; i += 4) Marshal.WriteInt32(infoBlock, i, 0);
        Marshal.WriteInt32(infoBlock, 0, NativeSearchInfo.Size);
    }

    // `count` entries of a block of imgseek_match, from entry `first` on.
    static Match[] ReadMatches(IntPtr matches, int first, int count)
    {
        var found = new Match[count];
        int size = Marshal.SizeOf(typeof(NativeMatch));
        for (int i = 0; i < count; ++i)
        {
            var m = (NativeMatch)Marshal.PtrToStructure(new IntPtr(matches.ToInt64() + (long)(first + i) * size), typeof(NativeMatch));
            found[i] = new Match { X = m.X, Y = m.Y, Width = m.Width, Height = m.Height, Score = m.Score, Scale = m.Scale };
        }
        return found;
    }

    static SearchInfo ReadInfo(IntPtr block)
    {
        return new SearchInfo
        {
            BestScore = BitConverter.Int64BitsToDouble(Marshal.ReadInt64(block, NativeSearchInfo.BestScore)),
            BestX = Marshal.ReadInt32(block, NativeSearchInfo.BestX),
            BestY = Marshal.ReadInt32(block, NativeSearchInfo.BestY),
            SourceWidth = Marshal.ReadInt32(block, NativeSearchInfo.SourceWidth),
            SourceHeight = Marshal.ReadInt32(block, NativeSearchInfo.SourceHeight),
            TemplateWidth = Marshal.ReadInt32(block, NativeSearchInfo.TemplateWidth),
            TemplateHeight = Marshal.ReadInt32(block, NativeSearchInfo.TemplateHeight),
        };
    }

    // The status's sentence, and the decoder's reason after it when the search info has one.
    static ImgseekException Failure(int status, IntPtr infoBlock)
    {
        string reason = StatusText(status);
        if (infoBlock != IntPtr.Zero)
        {
            string detail = Marshal.PtrToStringAnsi(new IntPtr(infoBlock.ToInt64() + NativeSearchInfo.Reason));
            if (!string.IsNullOrEmpty(detail)) reason += " (" + detail + ")";
        }
        return ImgseekException.For(status, reason);
    }

    // The status's sentence and the calling thread's imgseek_last_reason, for the calls that fill
    // no info: read right after the failing call, on its thread.
    static ImgseekException FailureWithLastReason(NativeSourceCalls native, int status)
    {
        string reason = StatusText(status);
        string detail = Marshal.PtrToStringAnsi(native.LastReason());
        if (!string.IsNullOrEmpty(detail)) reason += " (" + detail + ")";
        return ImgseekException.For(status, reason);
    }

    // The arrays a call hands the library, pinned for the call alone.
    sealed class Pins
    {
        readonly System.Collections.Generic.List<GCHandle> handles = new System.Collections.Generic.List<GCHandle>();

        public IntPtr Pin(object array)
        {
            GCHandle handle = GCHandle.Alloc(array, GCHandleType.Pinned);
            handles.Add(handle);
            return handle.AddrOfPinnedObject();
        }

        public NativeImage View(Image image)
        {
            IntPtr start = Pin(image.Data);
            return new NativeImage
            {
                Data = new IntPtr(start.ToInt64() + image.Offset),
                Length = image.Length,
                Format = image.Format,
                Width = image.Width,
                Height = image.Height,
                Stride = image.Stride,
            };
        }

        public void Release()
        {
            foreach (GCHandle handle in handles) handle.Free();
            handles.Clear();
        }
    }
}
