public static partial class Imgseek
{
    // A match of a search, as the library's imgseek_match: the template's top-left corner in the
    // source's pixels, its size there (the template's, times Scale), the score (-1 to 1, a copy
    // scores 1) and the scale factor of the hit.
    public struct Match
    {
        public int X, Y, Width, Height;
        public double Score, Scale;

        // "x,y,score" with four decimals and a point, as MatchTemplateBytes writes each match.
        public override string ToString()
        {
            return string.Format(System.Globalization.CultureInfo.InvariantCulture, "{0},{1},{2:0.0000}", X, Y, Score);
        }
    }

    // What a search saw, also when it found nothing: the best score over every placement (NaN
    // when none could be scored) and where, and the images' sizes once read (0 if not read).
    public struct SearchInfo
    {
        public double BestScore;
        public int BestX, BestY;
        public int SourceWidth, SourceHeight, TemplateWidth, TemplateHeight;
    }

    // An edge map: one byte a pixel, 255 on an edge and 0 elsewhere, Width x Height, rows top down.
    public sealed class EdgeMap
    {
        public int Width { get; internal set; }
        public int Height { get; internal set; }
        public byte[] Pixels { get; internal set; }
    }
}
