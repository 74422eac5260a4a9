using System;
using System.Runtime.InteropServices;

// The prepared source's exports and imgseek_last_reason (since 1.1's source), bound apart from
// NativeCalls and only when first used: a library from before them still serves everything else,
// and Imgseek.Prepare on it throws EntryPointNotFoundException naming the missing export. The
// convention is chosen as in NativeCalls (stdcall for the 32-bit Windows DLL).
sealed class NativeSourceCalls
{
    public delegate int OpenCall(ref NativeImage image, ref NativeSearchOptions options, out IntPtr source);
    public delegate void CloseCall(IntPtr source);
    public delegate int SearchCall(IntPtr source, ref NativeImage templ, ref NativeSearchOptions options, out IntPtr matches, out int count, IntPtr info);
    public delegate int SearchManyCall(IntPtr source, IntPtr templates, int templateCount, ref NativeSearchOptions options, out IntPtr matches, [Out] int[] counts);
    public delegate IntPtr LastReasonCall();

    static class Cdecl
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int Open(ref NativeImage image, ref NativeSearchOptions options, out IntPtr source);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void Close(IntPtr source);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int Search(IntPtr source, ref NativeImage templ, ref NativeSearchOptions options, out IntPtr matches, out int count, IntPtr info);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int SearchMany(IntPtr source, IntPtr templates, int templateCount, ref NativeSearchOptions options, out IntPtr matches, [Out] int[] counts);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr LastReason();
    }

    static class StdCall
    {
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate int Open(ref NativeImage image, ref NativeSearchOptions options, out IntPtr source);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate void Close(IntPtr source);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate int Search(IntPtr source, ref NativeImage templ, ref NativeSearchOptions options, out IntPtr matches, out int count, IntPtr info);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate int SearchMany(IntPtr source, IntPtr templates, int templateCount, ref NativeSearchOptions options, out IntPtr matches, [Out] int[] counts);
        [UnmanagedFunctionPointer(CallingConvention.StdCall)] public delegate IntPtr LastReason();
    }

    public readonly OpenCall Open;
    public readonly CloseCall Close;
    public readonly SearchCall Search;
    public readonly SearchManyCall SearchMany;
    public readonly LastReasonCall LastReason;

    public NativeSourceCalls(IntPtr library)
    {
        bool std = NativeCalls.StdCallFor(NativeLibraryLoader.IsWindows, IntPtr.Size);
        Open = std ? new OpenCall(Bind<StdCall.Open>(library, "imgseek_source_open").Invoke)
                  : new OpenCall(Bind<Cdecl.Open>(library, "imgseek_source_open").Invoke);
        Close = std ? new CloseCall(Bind<StdCall.Close>(library, "imgseek_source_close").Invoke)
                  : new CloseCall(Bind<Cdecl.Close>(library, "imgseek_source_close").Invoke);
        Search = std ? new SearchCall(Bind<StdCall.Search>(library, "imgseek_source_search").Invoke)
                  : new SearchCall(Bind<Cdecl.Search>(library, "imgseek_source_search").Invoke);
        SearchMany = std ? new SearchManyCall(Bind<StdCall.SearchMany>(library, "imgseek_source_search_many").Invoke)
                  : new SearchManyCall(Bind<Cdecl.SearchMany>(library, "imgseek_source_search_many").Invoke);
        LastReason = std ? new LastReasonCall(Bind<StdCall.LastReason>(library, "imgseek_last_reason").Invoke)
                  : new LastReasonCall(Bind<Cdecl.LastReason>(library, "imgseek_last_reason").Invoke);
    }

    static T Bind<T>(IntPtr library, string name) where T : class
    {
        return (T)(object)Marshal.GetDelegateForFunctionPointer(NativeLibraryLoader.Export(library, name), typeof(T));
    }
}
