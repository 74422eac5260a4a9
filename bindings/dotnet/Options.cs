public static partial class Imgseek
{
    // The search's settings, as imgseek_search_options (its defaults: see docs/c-interface.md).
    public sealed class SearchOptions
    {
        public double Threshold = 0.9;      // scores at or above it are kept
        public int MaxResults;              // 0: every match
        public double MaxOverlap = 0.5;     // a match sharing more of its area with a better one is dropped
        public int RegionX, RegionY, RegionWidth, RegionHeight;   // width 0: the whole source
        public int Threads;                 // 0: the library's default
        public long MaxPixels;              // 0: the library's ceiling
        public bool Color;                  // compare colour rather than grey
        public bool MaskFromAlpha;          // template pixels of alpha 0 take no part
        public double[] Scales;             // null: scale 1 alone; else factors in [0.1, 10]
    }

    // The edge detector's settings, as imgseek_edge_options.
    public sealed class EdgeOptions
    {
        public double Low = 50, High = 150;
        public bool ReplicateBorder;        // false: GetCannyBmp's map (a zero border)
        public int Threads;
        public long MaxPixels;
    }
}
