#pragma once

// How the MS-DOS build spells names: as DOS resolves them, and those of the files it makes beside an output.

namespace vornak::dos {

/// The fully qualified name of `name` made fully canonical, into `path`: as TRUENAME gives it, then each part in capitals, cut to 8.3 as DOS stores it and without the trailing point that DOSBox leaves.
bool canonical(const char* name, char (&path)[128]);

/// `name` with its last part cut to its base of at most 8 bytes and given the extension `marker` and the two digits of `number` (0 to 99): "IPMSG32.REG", '$', 1 gives "IPMSG32.$01".
void derived_name(const char* name, char marker, unsigned number, char (&derived)[128]);

}  // namespace vornak::dos
