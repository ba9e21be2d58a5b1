#pragma once

// How the MS-DOS build spells the names of the files it makes beside an output.

namespace vornak::dos {

/// `name` with its last part cut to its base of at most 8 bytes and given the extension `marker` and the two digits of `number` (0 to 99): "IPMSG32.REG", '$', 1 gives "IPMSG32.$01".
void derived_name(const char* name, char marker, unsigned number, char (&derived)[128]);

}  // namespace vornak::dos
