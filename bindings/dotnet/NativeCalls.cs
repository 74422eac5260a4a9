using System;
using System.Runtime.InteropServices;

// The exports the assembly calls, bound once to the loaded library. The 32-bit Windows DLL's
// exports are stdcall (the callee removes its arguments); every other build uses the platform's C
// convention (on x64 and ARM64 there is only one). Each export has a delegate type of each
// convention; the one for this process is chosen when the library is loaded, and the calls go
// through a neutral delegate of the same signature.
sealed class NativeCalls
{
    // The signatures, free of a convention.
    public delegate IntPtr VersionStringCall();
    public delegate IntPtr StatusTextCall(int status);
    public delegate void SearchOptionsInitCall(ref NativeSearchOptions options);
    public delegate void EdgeOptionsInitCall(ref NativeEdgeOptions options);
    public delegate int SearchCall(ref NativeImage source, ref NativeImage templ, ref NativeSearchOptions options, out IntPtr matches, out int count, IntPtr info);
    public delegate int EdgesCall(ref NativeImage image, ref NativeEdgeOptions options, out IntPtr pixels, out int width, out int height);
    public delegate IntPtr CannyBmpCall(IntPtr imageData, int imageLength, double threshold1, double threshold2, out int outLength);
    public delegate void FreeMemoryCall(IntPtr block);

    static class Cdecl
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr VersionString();
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr StatusText(int status);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void SearchOptionsInit(ref NativeSearchOptions options);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void EdgeOptionsInit(ref NativeEdgeOptions options);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int Search(ref NativeImage source, ref NativeImage templ, ref NativeSearchOptions options, out IntPtr matches, out int count, IntPtr info);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int Edges(ref NativeImage image, ref NativeEdgeOptions options, out IntPtr pixels, out int width, out int height);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr CannyBmp(IntPtr imageData, int imageLength, double threshold1, double threshold2, out int outLength);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void FreeMemory(IntPtr block);
    }

    static class StdCall
    {
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate IntPtr VersionString();
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate IntPtr StatusText(int status);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate void SearchOptionsInit(ref NativeSearchOptions options);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate void EdgeOptionsInit(ref NativeEdgeOptions options);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate int Search(ref NativeImage source, ref NativeImage templ, ref NativeSearchOptions options, out IntPtr matches, out int count, IntPtr info);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate int Edges(ref NativeImage image, ref NativeEdgeOptions options, out IntPtr pixels, out int width, out int height);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate IntPtr CannyBmp(IntPtr imageData, int imageLength, double threshold1, double threshold2, out int outLength);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate void FreeMemory(IntPtr block);
    }

    public readonly VersionStringCall VersionString;
    public readonly StatusTextCall StatusText;
    public readonly SearchOptionsInitCall SearchOptionsInit;
    public readonly EdgeOptionsInitCall EdgeOptionsInit;
    public readonly SearchCall Search;
    public readonly EdgesCall Edges;
    public readonly CannyBmpCall CannyBmp;
    public readonly FreeMemoryCall FreeMemory;

    // True for the 32-bit Windows DLL, whose exports are stdcall.
    public static bool StdCallFor(bool windows, int pointerSize)
    {
        return windows && pointerSize == 4;
    }

    public NativeCalls(IntPtr library)
    {
        bool std = StdCallFor(NativeLibraryLoader.IsWindows, IntPtr.Size);
        VersionString = std ? new VersionStringCall(Bind<StdCall.VersionString>(library, "imgseek_version_string").Invoke)
                  : new VersionStringCall(Bind<Cdecl.VersionString>(library, "imgseek_version_string").Invoke);
        StatusText = std ? new StatusTextCall(Bind<StdCall.StatusText>(library, "imgseek_status_text").Invoke)
                  : new StatusTextCall(Bind<Cdecl.StatusText>(library, "imgseek_status_text").Invoke);
        SearchOptionsInit = std ? new SearchOptionsInitCall(Bind<StdCall.SearchOptionsInit>(library, "imgseek_search_options_init").Invoke)
                  : new SearchOptionsInitCall(Bind<Cdecl.SearchOptionsInit>(library, "imgseek_search_options_init").Invoke);
        EdgeOptionsInit = std ? new EdgeOptionsInitCall(Bind<StdCall.EdgeOptionsInit>(library, "imgseek_edge_options_init").Invoke)
                  : new EdgeOptionsInitCall(Bind<Cdecl.EdgeOptionsInit>(library, "imgseek_edge_options_init").Invoke);
        Search = std ? new SearchCall(Bind<StdCall.Search>(library, "imgseek_search").Invoke)
                  : new SearchCall(Bind<Cdecl.Search>(library, "imgseek_search").Invoke);
        Edges = std ? new EdgesCall(Bind<StdCall.Edges>(library, "imgseek_edges").Invoke)
                  : new EdgesCall(Bind<Cdecl.Edges>(library, "imgseek_edges").Invoke);
        CannyBmp = std ? new CannyBmpCall(Bind<StdCall.CannyBmp>(library, "GetCannyBmp").Invoke)
                  : new CannyBmpCall(Bind<Cdecl.CannyBmp>(library, "GetCannyBmp").Invoke);
        FreeMemory = std ? new FreeMemoryCall(Bind<StdCall.FreeMemory>(library, "FreeMemory").Invoke)
                  : new FreeMemoryCall(Bind<Cdecl.FreeMemory>(library, "FreeMemory").Invoke);
    }

    static T Bind<T>(IntPtr library, string name) where T : class
    {
        return (T)(object)Marshal.GetDelegateForFunctionPointer(NativeLibraryLoader.Export(library, name), typeof(T));
    }
}
