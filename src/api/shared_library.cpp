// The shared library's own unit: everything else comes from the internal library, linked whole.
// Loading runs nothing of the library's own on Linux.
