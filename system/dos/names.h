#pragma once

// How the MS-DOS build spells names: as DOS resolves them, and those of the files it makes beside an output.

namespace vornak::dos {

/// The fully qualified name of `name` as TRUENAME gives it, each part in capitals and cut to 8.3
/// as DOS stores it, without the trailing point that DOSBox leaves.
bool canonical(const char* name, char (&path)[128]);

/// The last part of the canonical `path` as a directory entry spells it: 8 and 3 bytes, blank-padded.
void entry_name(const char* path, char (&name)[11]);

/// True when the volume label of the floppy disk that the canonical `path` is on, in whose root
/// directory it lies, is spelled as its last part ("IP      LST" for A:\IP.LST).
bool label_bears(const char* path);

/// `name` with its last part cut to a base of 8 bytes and the extension `marker` and two digits
/// of `number`: "IPMSG32.REG", '$', 1 gives "IPMSG32.$01".
void derived_name(const char* name, char marker, unsigned number, char (&derived)[128]);

}  // namespace vornak::dos
