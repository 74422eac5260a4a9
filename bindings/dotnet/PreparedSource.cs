using System;
using System.Runtime.InteropServices;

public static partial class Imgseek
{
    // Opens a source once for many searches (imgseek_source_open): the image is decoded or read
    // once, and each search of it answers exactly as Search(source, template, options) would. Of
    // `options` only MaxPixels and Threads apply to the opening. The source may be searched from
    // several threads at once; Dispose releases it (a forgotten one is released by the finalizer).
    public static PreparedSource Prepare(Image source, SearchOptions options = null)
    {
        if (source == null) throw new ArgumentNullException("source");
        options = options ?? new SearchOptions();
        NativeCalls native = Native;
        NativeSourceCalls sourceNative = SourceNative;
        var pins = new Pins();
        try
        {
            NativeImage view = pins.View(source);
            NativeSearchOptions o = NativeOptions(native, options, pins);
            var handle = new SourceHandle(sourceNative);
            int status;
            // No thread abort may fall between the open and the handle's taking the pointer.
            System.Runtime.CompilerServices.RuntimeHelpers.PrepareConstrainedRegions();
            try { }
            finally
            {
                IntPtr opened;
                status = sourceNative.Open(ref view, ref o, out opened);
                if (status == 0) handle.Take(opened);
            }
            if (status != 0) throw FailureWithLastReason(sourceNative, status);
            return new PreparedSource(handle);
        }
        finally
        {
            pins.Release();
        }
    }

    // The library's source pointer, closed exactly once: by Dispose or by the finalizer.
    internal sealed class SourceHandle : SafeHandle
    {
        readonly NativeSourceCalls native;

        public SourceHandle(NativeSourceCalls native) : base(IntPtr.Zero, true)
        {
            this.native = native;
        }

        public void Take(IntPtr source)
        {
            SetHandle(source);
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }

        protected override bool ReleaseHandle()
        {
            native.Close(handle);
            return true;
        }
    }

    // A source opened by Prepare. Searches after Dispose throw ObjectDisposedException.
    public sealed class PreparedSource : IDisposable
    {
        readonly SourceHandle handle;

        internal PreparedSource(SourceHandle handle)
        {
            this.handle = handle;
        }

        // Every match of the template, best first; an empty array when none is.
        public Match[] Search(Image template, SearchOptions options = null)
        {
            SearchInfo info;
            return Search(template, options, out info);
        }

        // The same, with what the search saw.
        public Match[] Search(Image template, SearchOptions options, out SearchInfo info)
        {
            if (template == null) throw new ArgumentNullException("template");
            options = options ?? new SearchOptions();
            NativeCalls native = Native;
            NativeSourceCalls sourceNative = SourceNative;
            var pins = new Pins();
            IntPtr infoBlock = IntPtr.Zero, matches = IntPtr.Zero;
            bool held = false;
            try
            {
                Hold(ref held);
                infoBlock = Marshal.AllocHGlobal(NativeSearchInfo.Size);
                NativeImage t = pins.View(template);
                NativeSearchOptions o = NativeOptions(native, options, pins);
                ClearInfo(infoBlock);
                int count;
                int status = sourceNative.Search(handle.DangerousGetHandle(), ref t, ref o, out matches, out count, infoBlock);
                info = ReadInfo(infoBlock);
                if (status == 1) return new Match[0];
                if (status != 0) throw Failure(status, infoBlock);
                return ReadMatches(matches, 0, count);
            }
            finally
            {
                native.FreeMemory(matches);
                if (infoBlock != IntPtr.Zero) Marshal.FreeHGlobal(infoBlock);
                pins.Release();
                if (held) handle.DangerousRelease();
            }
        }

        // Each template's matches, in the templates' order, one options for all: the answers of
        // as many Search calls. A template that cannot be read fails the whole call.
        public Match[][] SearchMany(Image[] templates, SearchOptions options = null)
        {
            if (templates == null) throw new ArgumentNullException("templates");
            for (int i = 0; i < templates.Length; ++i)
                if (templates[i] == null) throw new ArgumentNullException("templates", "template " + i + " is null");
            options = options ?? new SearchOptions();
            NativeCalls native = Native;
            NativeSourceCalls sourceNative = SourceNative;
            var pins = new Pins();
            int imageSize = Marshal.SizeOf(typeof(NativeImage));
            IntPtr views = IntPtr.Zero, matches = IntPtr.Zero;
            bool held = false;
            try
            {
                Hold(ref held);
                views = Marshal.AllocHGlobal(Math.Max(1, templates.Length) * imageSize);
                for (int i = 0; i < templates.Length; ++i)
                    Marshal.StructureToPtr(pins.View(templates[i]), new IntPtr(views.ToInt64() + (long)i * imageSize), false);
                NativeSearchOptions o = NativeOptions(native, options, pins);
                var counts = new int[templates.Length];
                int status = sourceNative.SearchMany(handle.DangerousGetHandle(), views, templates.Length, ref o, out matches, counts);
                if (status != 0 && status != 1) throw FailureWithLastReason(sourceNative, status);
                var answers = new Match[templates.Length][];
                int first = 0;
                for (int i = 0; i < templates.Length; ++i)
                {
                    int count = status == 0 ? counts[i] : 0;
                    answers[i] = ReadMatches(matches, first, count);
                    first += count;
                }
                return answers;
            }
            finally
            {
                native.FreeMemory(matches);
                if (views != IntPtr.Zero) Marshal.FreeHGlobal(views);
                pins.Release();
                if (held) handle.DangerousRelease();
            }
        }

        // Releases the source; a second call does nothing. A search running on another thread
        // keeps the source until it returns.
        public void Dispose()
        {
            handle.Dispose();
        }

        // Keeps the source open for one call; ObjectDisposedException once disposed.
        void Hold(ref bool held)
        {
            if (handle.IsClosed) throw new ObjectDisposedException("Imgseek.PreparedSource");
            handle.DangerousAddRef(ref held);
        }
    }
}
