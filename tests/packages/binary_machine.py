"""The machine a native library is built for, read from its ELF or PE header."""

ELF_MACHINES = {62: "x86_64", 183: "aarch64"}
PE_MACHINES = {0x14C: "i386", 0x8664: "amd64"}


def machine(data):
    """"x86_64", "aarch64", "i386", "amd64", or None, for the first bytes of a library file."""
    if data[:4] == b"\x7fELF":
        return ELF_MACHINES.get(int.from_bytes(data[18:20], "little"))
    if data[:2] == b"MZ":
        pe = int.from_bytes(data[0x3C:0x40], "little")
        if data[pe:pe + 4] == b"PE\0\0":
            return PE_MACHINES.get(int.from_bytes(data[pe + 4:pe + 6], "little"))
    return None
