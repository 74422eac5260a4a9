#Requires AutoHotkey v2.0
; imgseek for AutoHotkey v2: template search and Canny edges over imgseek.dll with DllCall.
;
;   #Include imgseek.ahk
;   for m in Imgseek.Search("desktop.png", "icon.png", {threshold: 0.9})
;       MsgBox m.x "," m.y " " Format("{:.4f}", m.score)
;
; The DLL is found as x86\imgseek.dll or x64\imgseek.dll beside this file (the package's layout;
; A_PtrSize picks the one of the running AutoHotkey), else imgseek.dll beside it, else on the
; search path; Imgseek.Load(path) names another. DllCall's default convention is stdcall, which the
; 32-bit DLL's exports use; the x64 DLL has one convention. The struct offsets are those of
; include/imgseek.h (the tests check each one): imgseek_image 32 bytes, imgseek_search_options
; 96 bytes (88 in the 32-bit DLL, whose pointers take 4), imgseek_match 32, imgseek_search_info
; 136, imgseek_edge_options 40.

class ImgseekError extends Error {
    ; Status: the library's number; Reason: its sentence (and the decoder's reason, if any).
    __New(status, reason) {
        super.__New(reason)
        this.Status := status
        this.Reason := reason
    }
}

class Imgseek {
    static Module := 0

    static Load(path := "") {
        if this.Module
            return this.Module
        if path = "" {
            dir := RegExReplace(A_LineFile, "\\[^\\]*$")
            path := dir "\" (A_PtrSize = 8 ? "x64" : "x86") "\imgseek.dll"
            if !FileExist(path)
                path := FileExist(dir "\imgseek.dll") ? dir "\imgseek.dll" : "imgseek.dll"
        }
        this.Module := DllCall("LoadLibrary", "Str", path, "Ptr")
        if !this.Module
            throw OSError(A_LastError, -1, "cannot load " path)
        return this.Module
    }

    static Dll(name, args*) {
        this.Load()
        return DllCall("imgseek\" name, args*)
    }

    ; The library's version, "1.1.0", and a status's sentence.
    static Version => this.Dll("imgseek_version_string", "AStr")
    static StatusText(status) => this.Dll("imgseek_status_text", "Int", status, "AStr")

    ; --- The three original functions, on encoded files (paths or Buffers) ---

    ; [{x, y, score}, ...] best first, or [] when nothing reaches the threshold or a file is unusable.
    static MatchTemplateBytes(source, template, threshold := 0.9) {
        s := this.FileBuffer(source), t := this.FileBuffer(template)
        p := this.Dll("MatchTemplateBytes", "Ptr", s, "Int", s.Size, "Ptr", t, "Int", t.Size, "Double", threshold, "Ptr")
        found := []
        if p {
            list := StrGet(p, "CP0")
            this.Dll("FreeMemory", "Ptr", p)
            for entry in StrSplit(list, "|") {
                f := StrSplit(entry, ",")
                found.Push({x: Integer(f[1]), y: Integer(f[2]), score: Float(f[3])})
            }
        }
        return found
    }

    ; The edge map as an 8-bit grey BMP file (a Buffer, for FileOpen(...).RawWrite), or "" when
    ; the file cannot be read.
    static CannyBmp(image, low := 50, high := 150) {
        b := this.FileBuffer(image), length := 0
        p := this.Dll("GetCannyBmp", "Ptr", b, "Int", b.Size, "Double", low, "Double", high, "Int*", &length, "Ptr")
        if !p
            return ""
        bmp := Buffer(length)
        DllCall("RtlMoveMemory", "Ptr", bmp, "Ptr", p, "UPtr", length)
        this.Dll("FreeMemory", "Ptr", p)
        return bmp
    }

    ; --- The 1.1 interface: files or pixels, options, statuses as ImgseekError ---

    ; Every match at or above options.threshold (0.9), best first: [{x, y, width, height, score,
    ; scale}, ...]; [] when none. Images: a path, a Buffer of an encoded file, or pixels
    ; {ptr, width, height, stride, format} (format 5 = BGRA32, as Imgseek.GrabScreen returns).
    ; Options: threshold, maxResults, maxOverlap, region [x, y, w, h], threads, color (true/false).
    ; After a miss, Imgseek.Best holds {score, x, y}.
    static Best := ""

    static Search(source, template, options := {}) {
        s := this.ImageStruct(source, &sKeep), t := this.ImageStruct(template, &tKeep)
        o := this.OptionsStruct(options)
        info := Buffer(136, 0), NumPut("UInt", 136, info, 0)
        matches := 0, count := 0
        status := this.Dll("imgseek_search", "Ptr", s, "Ptr", t, "Ptr", o, "Ptr*", &matches, "Int*", &count, "Ptr", info, "Int")
        return this.Answer(status, matches, count, info)
    }

    ; Opens a source once for many searches (an ImgseekSource; see that class).
    static Prepare(source, options := {}) => ImgseekSource(source, options)

    ; An imgseek_search_options for an options object.
    static OptionsStruct(options) {
        o := Buffer(A_PtrSize = 8 ? 96 : 88, 0)
        this.Dll("imgseek_search_options_init", "Ptr", o)
        if options.HasProp("threshold")
            NumPut("Double", options.threshold, o, 8)
        if options.HasProp("maxResults")
            NumPut("Int", options.maxResults, o, 16)
        if options.HasProp("maxOverlap")
            NumPut("Double", options.maxOverlap, o, 24)
        if options.HasProp("region")
            NumPut("Int", options.region[1], "Int", options.region[2], "Int", options.region[3], "Int", options.region[4], o, 32)
        if options.HasProp("threads")
            NumPut("Int", options.threads, o, 48)
        if options.HasProp("maxPixels")
            NumPut("Int64", options.maxPixels, o, 56)
        if options.HasProp("color") && options.color
            NumPut("Int", 1, o, 64)
        return o
    }

    ; A search's matches, read and freed; Imgseek.Best from the info; a failing status thrown.
    static Answer(status, matches, count, info) {
        this.Best := {score: NumGet(info, 8, "Double"), x: NumGet(info, 16, "Int"), y: NumGet(info, 20, "Int")}
        found := this.ReadMatches(matches, count)
        this.Dll("FreeMemory", "Ptr", matches)
        if status > 1 {
            reason := this.StatusText(status), detail := StrGet(info.Ptr + 24, "CP0")
            throw ImgseekError(status, detail = "" ? reason : reason " (" detail ")")
        }
        return found
    }

    ; `count` entries of imgseek_match from the address `matches` on.
    static ReadMatches(matches, count) {
        found := []
        Loop count {
            m := matches + (A_Index - 1) * 32
            found.Push({x: NumGet(m, 0, "Int"), y: NumGet(m, 4, "Int"), width: NumGet(m, 8, "Int"),
                        height: NumGet(m, 12, "Int"), score: NumGet(m, 16, "Double"), scale: NumGet(m, 24, "Double")})
        }
        return found
    }

    ; A failing status with the calling thread's imgseek_last_reason, for the calls without info.
    static LastFailure(status) {
        reason := this.StatusText(status), detail := this.Dll("imgseek_last_reason", "AStr")
        return ImgseekError(status, detail = "" ? reason : reason " (" detail ")")
    }

    ; The edge map as pixels: {width, height, pixels} (a Buffer, one byte a pixel, 255 on an edge).
    static Edges(image, low := 50, high := 150) {
        view := this.ImageStruct(image, &keep)
        o := Buffer(40, 0)
        this.Dll("imgseek_edge_options_init", "Ptr", o)
        NumPut("Double", low, "Double", high, o, 8)
        p := 0, w := 0, h := 0
        status := this.Dll("imgseek_edges", "Ptr", view, "Ptr", o, "Ptr*", &p, "Int*", &w, "Int*", &h, "Int")
        if status != 0
            throw ImgseekError(status, this.StatusText(status))
        map := Buffer(w * h)
        DllCall("RtlMoveMemory", "Ptr", map, "Ptr", p, "UPtr", w * h)
        this.Dll("FreeMemory", "Ptr", p)
        return {width: w, height: h, pixels: map}
    }

    ; The screen (or a part of it) as top-down BGRA pixels, for Search's source.
    static GrabScreen(x := 0, y := 0, w := A_ScreenWidth, h := A_ScreenHeight) {
        pixels := Buffer(4 * w * h)
        screenDC := DllCall("GetDC", "Ptr", 0, "Ptr")
        memoryDC := DllCall("CreateCompatibleDC", "Ptr", screenDC, "Ptr")
        header := Buffer(40, 0)
        NumPut("UInt", 40, "Int", w, "Int", -h, "UShort", 1, "UShort", 32, header)  ; negative height: top-down
        bits := 0
        bitmap := DllCall("CreateDIBSection", "Ptr", memoryDC, "Ptr", header, "UInt", 0, "Ptr*", &bits, "Ptr", 0, "UInt", 0, "Ptr")
        previous := DllCall("SelectObject", "Ptr", memoryDC, "Ptr", bitmap, "Ptr")
        DllCall("BitBlt", "Ptr", memoryDC, "Int", 0, "Int", 0, "Int", w, "Int", h, "Ptr", screenDC, "Int", x, "Int", y, "UInt", 0x00CC0020)
        DllCall("RtlMoveMemory", "Ptr", pixels, "Ptr", bits, "UPtr", pixels.Size)
        DllCall("SelectObject", "Ptr", memoryDC, "Ptr", previous), DllCall("DeleteObject", "Ptr", bitmap)
        DllCall("DeleteDC", "Ptr", memoryDC), DllCall("ReleaseDC", "Ptr", 0, "Ptr", screenDC)
        return {buffer: pixels, ptr: pixels.Ptr, width: w, height: h, stride: 4 * w, format: 5}
    }

    static FileBuffer(image) => image is Buffer ? image : FileRead(image, "RAW")

    ; An imgseek_image (32 bytes) for a path, a Buffer or a pixels object; keep holds the file's
    ; Buffer for as long as the struct is used.
    static ImageStruct(image, &keep) {
        s := Buffer(32, 0)
        if IsObject(image) && !(image is Buffer) {
            keep := image
            NumPut("Ptr", image.ptr, s, 0)
            NumPut("Int", image.format, "Int", image.width, "Int", image.height, "Int", image.stride, s, 16)
        } else {
            keep := this.FileBuffer(image)
            NumPut("Ptr", keep.Ptr, s, 0), NumPut("Int64", keep.Size, s, 8)  ; format 0: encoded
        }
        return s
    }
}

; A source prepared once (imgseek_source_open): decoded or read once, each search answering as
; Imgseek.Search with that source would. Of the opening options only threads and maxPixels apply.
; Close() releases it (again: nothing), as does the object's release; a search after Close throws.
;
;   screen := Imgseek.Prepare(Imgseek.GrabScreen())
;   for name in ["ok.png", "cancel.png"]
;       hits := screen.Search(name)
;   answers := screen.SearchMany(["ok.png", "cancel.png"])   ; an array of match arrays
;   screen.Close()
class ImgseekSource {
    Handle := 0

    __New(source, options := {}) {
        s := Imgseek.ImageStruct(source, &keep), o := Imgseek.OptionsStruct(options)
        handle := 0
        status := Imgseek.Dll("imgseek_source_open", "Ptr", s, "Ptr", o, "Ptr*", &handle, "Int")
        if status != 0
            throw Imgseek.LastFailure(status)
        this.Handle := handle
    }

    ; Every match of the template, best first; [] when none (Imgseek.Best: the best placement).
    Search(template, options := {}) {
        t := Imgseek.ImageStruct(template, &keep), o := Imgseek.OptionsStruct(options)
        info := Buffer(136, 0), NumPut("UInt", 136, info, 0)
        matches := 0, count := 0
        status := Imgseek.Dll("imgseek_source_search", "Ptr", this.Open(), "Ptr", t, "Ptr", o, "Ptr*", &matches,
                              "Int*", &count, "Ptr", info, "Int")
        return Imgseek.Answer(status, matches, count, info)
    }

    ; Each template's matches, in order, one options for all: an array of match arrays.
    SearchMany(templates, options := {}) {
        n := templates.Length, keeps := []
        views := Buffer(Max(1, n) * 32, 0)
        for template in templates {
            view := Imgseek.ImageStruct(template, &keep), keeps.Push(keep)
            DllCall("RtlMoveMemory", "Ptr", views.Ptr + (A_Index - 1) * 32, "Ptr", view, "UPtr", 32)
        }
        counts := Buffer(Max(1, n) * 4, 0), o := Imgseek.OptionsStruct(options)
        matches := 0
        status := Imgseek.Dll("imgseek_source_search_many", "Ptr", this.Open(), "Ptr", views, "Int", n, "Ptr", o,
                              "Ptr*", &matches, "Ptr", counts, "Int")
        if status > 1
            throw Imgseek.LastFailure(status)
        answers := [], first := 0
        Loop n {
            count := status = 0 ? NumGet(counts, (A_Index - 1) * 4, "Int") : 0
            answers.Push(Imgseek.ReadMatches(matches + first * 32, count))
            first += count
        }
        Imgseek.Dll("FreeMemory", "Ptr", matches)
        return answers
    }

    Close() {
        if this.Handle
            Imgseek.Dll("imgseek_source_close", "Ptr", this.Handle)
        this.Handle := 0
    }

    __Delete() => this.Close()

    Open() {
        if !this.Handle
            throw Error("imgseek: this source is closed", -2)
        return this.Handle
    }
}
