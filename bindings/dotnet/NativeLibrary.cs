using System;
using System.IO;
using System.Runtime.InteropServices;

// Finds and loads the native library, and the address of each export. Places tried, in order:
// the file that IMGSEEK_LIBRARY names (then nothing else); runtimes/<rid>/native/ beside this
// assembly (the package's layout, which a .NET SDK build copies to the output as well) and
// beside the application; the assembly's own folder; the system loader's search path.
static class NativeLibraryLoader
{
    [DllImport("kernel32", SetLastError = true, CharSet = CharSet.Unicode)]
    static extern IntPtr LoadLibraryW(string path);
    [DllImport("kernel32", CharSet = CharSet.Ansi, ExactSpelling = true)]
    static extern IntPtr GetProcAddress(IntPtr module, string name);
    [DllImport("libdl.so.2")]
    static extern IntPtr dlopen(string path, int flags);
    [DllImport("libdl.so.2")]
    static extern IntPtr dlsym(IntPtr handle, string name);
    [DllImport("libdl.so.2")]
    static extern IntPtr dlerror();

    const int RTLD_NOW = 2;

    public static bool IsWindows
    {
        get { return Environment.OSVersion.Platform == PlatformID.Win32NT; }
    }

    // The runtime identifier of the process: the folder under runtimes/ that serves it.
    public static string RuntimeIdentifier
    {
        get { return RuntimeIdentifierFor(IsWindows, IntPtr.Size, !IsWindows && IsArm64()); }
    }

    public static string RuntimeIdentifierFor(bool windows, int pointerSize, bool arm64)
    {
        if (windows) return pointerSize == 4 ? "win-x86" : "win-x64";
        return arm64 ? "linux-arm64" : "linux-x64";
    }

    public static string FileName
    {
        get { return IsWindows ? "imgseek.dll" : "libimgseek.so.1"; }
    }

    static bool IsArm64()
    {
        // uname -m without a process: the machine of the running interpreter's own ELF file.
        try
        {
            using (var f = File.OpenRead("/proc/self/exe"))
            {
                var header = new byte[20];
                return f.Read(header, 0, 20) == 20 && BitConverter.ToUInt16(header, 18) == 183;  // EM_AARCH64
            }
        }
        catch (IOException) { return false; }
        catch (UnauthorizedAccessException) { return false; }
    }

    public static string[] Candidates()
    {
        string explicitPath = Environment.GetEnvironmentVariable("IMGSEEK_LIBRARY");
        if (!string.IsNullOrEmpty(explicitPath)) return new[] { explicitPath };
        string assemblyFolder = Path.GetDirectoryName(typeof(NativeLibraryLoader).Assembly.Location) ?? ".";
        string appFolder = AppDomain.CurrentDomain.BaseDirectory ?? ".";
        string native = Path.Combine("runtimes", Path.Combine(RuntimeIdentifier, "native"));
        return new[]
        {
            Path.Combine(assemblyFolder, Path.Combine(native, FileName)),
            Path.Combine(appFolder, Path.Combine(native, FileName)),
            Path.Combine(assemblyFolder, FileName),
            FileName,
        };
    }

    public static IntPtr Load()
    {
        var tried = new System.Text.StringBuilder();
        foreach (string candidate in Candidates())
        {
            bool isPath = candidate.IndexOf(Path.DirectorySeparatorChar) >= 0;
            if (isPath && !File.Exists(candidate))
            {
                tried.Append("\n  ").Append(candidate).Append(" (not there)");
                continue;
            }
            IntPtr handle = IsWindows ? LoadLibraryW(candidate) : dlopen(candidate, RTLD_NOW);
            if (handle != IntPtr.Zero) return handle;
            string why = IsWindows ? "error " + Marshal.GetLastWin32Error() : Marshal.PtrToStringAnsi(dlerror());
            tried.Append("\n  ").Append(candidate).Append(" (").Append(why).Append(")");
        }
        throw new DllNotFoundException("cannot load the imgseek library; tried:" + tried +
                                       "\nSet IMGSEEK_LIBRARY to the library's path.");
    }

    public static IntPtr Export(IntPtr library, string name)
    {
        IntPtr address = IsWindows ? GetProcAddress(library, name) : dlsym(library, name);
        if (address == IntPtr.Zero)
            throw new EntryPointNotFoundException("the imgseek library has no export " + name + " (an older version?)");
        return address;
    }
}
