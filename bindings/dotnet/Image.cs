using System;
using System.IO;

public static partial class Imgseek
{
    // The pixel formats of imgseek_image: one byte a channel.
    public enum PixelFormat { Gray8 = 1, Rgb24 = 2, Bgr24 = 3, Rgba32 = 4, Bgra32 = 5 }

    // An image handed to the library: an encoded file (PNG, JPEG, BMP, GIF, ...) or pixels in a
    // byte[] (a screen grab, a camera frame), never copied. Pixels start at Offset, where the top
    // row is; Stride is the bytes from a row to the next (0: packed; negative: bottom-up rows,
    // as a Windows DIB's, with Offset at the top row, the last in memory).
    public sealed class Image
    {
        internal readonly byte[] Data;
        internal readonly int Offset, Length, Format, Width, Height, Stride;

        Image(byte[] data, int offset, int length, int format, int width, int height, int stride)
        {
            Data = data;
            Offset = offset;
            Length = length;
            Format = format;
            Width = width;
            Height = height;
            Stride = stride;
        }

        public static Image Encoded(byte[] file)
        {
            if (file == null) throw new ArgumentNullException("file");
            return new Image(file, 0, file.Length, 0, 0, 0, 0);
        }

        public static Image Encoded(byte[] data, int offset, int length)
        {
            if (data == null) throw new ArgumentNullException("data");
            if (offset < 0 || length < 0 || offset > data.Length - length)
                throw new ArgumentOutOfRangeException("length", "offset and length reach past the array");
            return new Image(data, offset, length, 0, 0, 0, 0);
        }

        public static Image FromFile(string path)
        {
            return Encoded(File.ReadAllBytes(path));
        }

        // Checks that width x height at this stride lies inside the array, so that the library
        // never reads past it; the library itself checks the sizes and the format.
        public static Image Pixels(byte[] pixels, int width, int height, int stride, PixelFormat format, int offset = 0)
        {
            if (pixels == null) throw new ArgumentNullException("pixels");
            int channels = format == PixelFormat.Gray8 ? 1 : format == PixelFormat.Rgba32 || format == PixelFormat.Bgra32 ? 4 : 3;
            if (width <= 0 || height <= 0)
                throw new ArgumentOutOfRangeException("width", "width and height must be positive");
            long row = (long)width * channels;
            long step = stride == 0 ? row : stride;
            if (Math.Abs(step) < row) throw new ArgumentOutOfRangeException("stride", "a row is wider than the stride");
            long first = step < 0 ? offset + (height - 1) * step : offset;
            long last = step < 0 ? offset + row : offset + (height - 1) * step + row;
            if (offset < 0 || first < 0 || last > pixels.Length)
                throw new ArgumentOutOfRangeException("pixels", "the rows reach past the array");
            return new Image(pixels, offset, 0, (int)format, width, height, stride);
        }
    }
}
